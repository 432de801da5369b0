#include "hog/text_commands.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <system_error>

#include "hog/file_io.h"
#include "hog/hog.h"
#include "hog/hog_writer.h"
#include "shell/companion_binding.h"
#include "shell/temp_files.h"
#include "ui/paths.h"

namespace zaltro {

namespace {

const char* const kTxbError = "There was an error converting the TXB file";
const char* const kTxtError = "There was an error converting the TXT file";

std::optional<std::string> AskInputFile(Ui& ui, const char* filter) {
  CommonDialogRequest request;
  request.Title = "Input File";
  request.Filter = filter;
  request.FileMustExist = true;
  return ui.CommonDialog(request);
}

std::optional<std::string> AskOutputFile(Ui& ui, const char* filter, const std::string& proposed) {
  CommonDialogRequest request;
  request.Save = true;
  request.Title = "Output file";
  request.Filter = filter;
  request.InitialName = proposed;
  request.ConfirmOverwrite = true;
  return ui.CommonDialog(request);
}

// Replacing a file the table still reads from (the archive itself, an added file, an
// imported entry's scratch file) would change or destroy entries behind the user's back.
bool RefuseIfTableData(const AppState& state, Ui& ui, const std::string& output) {
  if (!HoldsTableData(state, output)) return false;
  ui.MsgBox(TableDataText(output, "It cannot be replaced by a converted file"),
            mb::IconExclamation, "Error");
  return true;
}

// A FIFO would block the window for good and a device would never end: only a regular
// file is handed to the conversion. True after a message when path is anything else.
// (A name that is missing or a folder is left to the conversion, which fails at once.)
bool RefuseIfNotRegular(Ui& ui, const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return false;
  ui.MsgBox("The file " + path + " is not a regular file\rOnly the contents of a file can be converted",
            mb::IconExclamation, "Error");
  return true;
}

// A new scratch file, or nothing after the error trap when none can be made.
std::optional<std::string> NewScratchFile(AppState& state, Ui& ui) {
  try {
    return CreateTempFile(state);
  } catch (const std::system_error& e) {
    ShowErrorTrap(ui, e.code());
    return std::nullopt;
  }
}

// Copies the entry's data into the (empty) scratch file. Messages shown on failure.
// complete is false when the archive holds only part of the entry.
bool CopyEntryToScratch(AppState& state, Ui& ui, const HogEntry& entry,
                        const std::string& scratch, bool& complete) {
  const bool inside = entry.Source == InsideHogMarker;
  FileHandle source = OpenHog(ui, inside ? state.HogPath : entry.Source);
  if (!source.IsOpen()) return false;
  FileHandle destination(::open(scratch.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
  if (!destination.IsOpen()) {
    ShowErrorTrap(ui, LastError());
    return false;
  }
  const int64_t copied = CopyBlock(ui, source, destination, entry.Size, entry.DataOffset);
  if (copied < 0) return false;
  complete = copied == entry.Size;
  if (!complete) ui.MsgBox(IncompleteEntryText(entry, copied), mb::IconExclamation, "Error");
  if (const std::error_code error = destination.Close()) {
    ShowErrorTrap(ui, error);
    return false;
  }
  return true;
}

// The two stand-alone conversions differ only in their filters, extension and function.
bool ConvertOnDisk(AppState& state, Ui& ui, const char* inputFilter, const char* outputFilter,
                   const char* outputExtension,
                   bool (*convert)(const std::string&, const std::string&),
                   const char* failure) {
  const auto input = AskInputFile(ui, inputFilter);
  if (!input) return false;
  const auto output = AskOutputFile(ui, outputFilter, StripFileExtension(*input) + outputExtension);
  if (!output) return false;
  if (RefuseIfTableData(state, ui, *output)) return false;
  if (RefuseIfNotRegular(ui, *input)) return false;
  ui.Repaint();
  BusyPointer busy(ui);
  if (!convert(*input, *output)) {
    ui.MsgBox(failure, mb::Ok, "System Error");
    return false;
  }
  return true;
}

}  // namespace

std::string ImportedEntryName(const std::string& textPath) {
  return StripExtension(FileNameOnly(textPath)) + ".txb";
}

bool ExportToTxt(AppState& state, Ui& ui) {
  const int index = ui.SelectedIndex();
  if (index < 0 || index > state.LastEntry()) {
    ui.MsgBox("You need to select a file before you can export it");
    return false;
  }
  const HogEntry entry = state.Entries[static_cast<size_t>(index)];
  if (ToLowerAscii(GetExtension(entry.Listed)) != "txb" &&
      ui.MsgBox("This file doesn't have a TXB extension\rConvert anyway?", mb::YesNo,
                "Not a TXB File") != mb::IdYes) {
    return false;
  }
  const auto output =
      AskOutputFile(ui, TextFilesFilter, StripExtension(EntryListName(entry)) + ".txt");
  if (!output) return false;

  ui.Repaint();
  BusyPointer busy(ui);
  return ExportEntryToTxt(state, ui, index, *output);
}

bool ExportEntryToTxt(AppState& state, Ui& ui, int index, const std::string& output) {
  if (index < 0 || index > state.LastEntry()) return false;
  const HogEntry entry = state.Entries[static_cast<size_t>(index)];
  // The table's offsets hold only for the file they were read from.
  if (entry.Source == InsideHogMarker && RefuseIfHogChanged(state, ui)) return false;
  if (RefuseIfTableData(state, ui, output)) return false;

  const auto made = NewScratchFile(state, ui);
  if (!made) return false;
  const std::string& scratch = *made;
  // Data that a failure cut off is not converted: a text made from part of the entry would
  // pass for all of it. An entry the archive holds only part of is converted as far as it
  // goes, and said to be partial.
  bool complete = false;
  const bool copied = CopyEntryToScratch(state, ui, entry, scratch, complete);
  const bool converted = copied && CompanionTxbToTxt(scratch, output);
  if (copied && !converted) ui.MsgBox(kTxbError, mb::Ok, "Error");
  RemoveTempFile(state, scratch);
  return converted && complete;
}

bool ImportFromTxt(AppState& state, Ui& ui) {
  const auto input = AskInputFile(ui, TextFilesFilter);
  if (!input) return false;
  if (RefuseIfNotRegular(ui, *input)) return false;

  BusyPointer busy(ui);
  ui.Repaint();
  const auto made = NewScratchFile(state, ui);
  if (!made) return false;
  const std::string& scratch = *made;
  if (!CompanionTxtToTxb(*input, scratch)) {
    ui.MsgBox(kTxtError, mb::Ok, "Conversion Error");
    RemoveTempFile(state, scratch);
    return false;
  }
  // The scratch file now holds the entry's data until the archive is saved.
  if (AddOrReplaceEntry(state, ui, ImportedEntryName(*input), scratch) < 0) {
    RemoveTempFile(state, scratch);
    return false;
  }
  return true;
}

bool ConvertTxbToTxt(AppState& state, Ui& ui) {
  return ConvertOnDisk(state, ui, EncodedFilesFilter, TextFilesFilter, ".txt", CompanionTxbToTxt,
                       kTxbError);
}

bool ConvertTxtToTxb(AppState& state, Ui& ui) {
  return ConvertOnDisk(state, ui, TextFilesFilter, EncodedFilesFilter, ".txb", CompanionTxtToTxb,
                       kTxtError);
}

}  // namespace zaltro
