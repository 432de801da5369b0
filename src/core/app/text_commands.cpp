#include "app/text_commands.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <vector>
#include <system_error>

#include "app/plain_operations.h"
#include "platform/file_io.h"
#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "archive/safe_names.h"
#include "companion/txb_bytes.h"
#include "platform/companion_binding.h"
#include "platform/temp_files.h"
#include "platform/paths.h"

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
  ui.MsgBox(TableDataText(output, "It cannot be replaced by a converted file", *state.Format),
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
  std::error_code error;
  std::string path = CreateTempFile(state.TempFiles, error);
  if (error) {
    ShowErrorTrap(ui, error);
    return std::nullopt;
  }
  return path;
}

// Copies the entry's data into the (empty) scratch file. Messages shown on failure.
// complete is false when the archive holds only part of the entry.
bool CopyEntryToScratch(AppState& state, Ui& ui, const HogEntry& entry,
                        const std::string& scratch, bool& complete) {
  FileHandle source = OpenEntrySource(state, ui, entry);
  if (!source.IsOpen()) return false;
  std::error_code error;
  FileHandle destination = OpenForRewriting(scratch, error);
  if (!destination.IsOpen()) {
    ShowErrorTrap(ui, error);
    return false;
  }
  const int64_t copied = CopyBlock(ui, source, destination, entry.Size, entry.DataOffset);
  if (copied < 0) return false;
  complete = copied == entry.Size;
  if (!complete) ui.MsgBox(IncompleteEntryText(entry, copied, *state.Format), mb::IconExclamation, "Error");
  if (const std::error_code error = destination.Close()) {
    ShowErrorTrap(ui, error);
    return false;
  }
  return true;
}

// The failure message of an encoding, with the byte that made it fail when there is one.
std::string TxtFailureText(const std::string& input) {
  UnencodableByte found;
  if (!FindUnencodableByte(input, found)) return kTxtError;
  return std::string(kTxtError) + "\r" + UnencodableByteText(found);
}

Outcome ConvertOnDiskTo(AppState& state, Ui& ui, const std::string& input,
                        const std::string& output,
                        bool (*convert)(const std::string&, const std::string&),
                        const char* failure) {
  const std::string notWritten = output + " was not written";
  if (RefuseIfTableData(state, ui, output)) return Outcome::Refusal(notWritten);
  if (RefuseIfNotRegular(ui, input)) return Outcome::Refusal(notWritten);
  ui.Repaint();
  BusyPointer busy(ui);
  if (!convert(input, output)) {
    ui.MsgBox(failure == kTxtError ? TxtFailureText(input) : std::string(failure), mb::Ok,
              "System Error");
    return Outcome::Refusal(notWritten);
  }
  return {};
}

// The two stand-alone conversions differ only in their filters, extension and function.
bool ConvertOnDisk(AppState& state, Ui& ui, const char* inputFilter, const char* outputFilter,
                   const char* outputExtension,
                   bool (*convert)(const std::string&, const std::string&),
                   const char* failure) {
  const auto input = AskInputFile(ui, inputFilter);
  if (!input) return false;
  const auto output = AskOutputFile(ui, outputFilter, BeforeLastDotInFileName(*input) + outputExtension);
  if (!output) return false;
  return ConvertOnDiskTo(state, ui, *input, *output, convert, failure).IsDone();
}

}  // namespace

bool FindUnencodableByte(const std::string& textPath, UnencodableByte& found) {
  // Never waits on a FIFO or reads a device: only a regular file is looked at.
  std::error_code opened;
  FileHandle file = OpenRegularForReading(textPath, opened);
  if (!file.IsOpen()) return false;
  std::vector<char> block(1 << 16);
  int64_t line = 1, column = 0, offset = 0;
  bool afterCr = false;
  for (;;) {
    std::error_code error;
    const int64_t got =
        ReadAt(file, offset, block.data(), static_cast<int64_t>(block.size()), error);
    if (got <= 0) return false;
    for (int64_t i = 0; i < got; ++i) {
      const auto b = static_cast<unsigned char>(block[static_cast<size_t>(i)]);
      if (b == '\n') {
        // The LF of a CR LF ends no second line.
        if (!afterCr) ++line;
        column = 0;
        afterCr = false;
        continue;
      }
      afterCr = b == '\r';
      if (afterCr) {
        ++line;
        column = 0;
        continue;
      }
      ++column;
      if (ZaltroTxbCannotEncode(b)) {
        found = {b, line, column};
        return true;
      }
    }
    offset += got;
  }
}

std::string UnencodableByteText(const UnencodableByte& found) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", found.Byte);
  std::string what;
  if (found.Byte == 0x93) what = " (an opening curly quote in Windows text)";
  if (found.Byte == 0xA7) what = " (a section sign in Windows and Latin-1 text)";
  return "Line " + std::to_string(found.Line) + ", column " + std::to_string(found.Column) +
         " holds the byte " + hex + what +
         ", which a TXB file cannot carry: 0x8F, 0x93 and 0xA7 cannot be encoded";
}

std::string ImportedEntryName(const std::string& textPath) {
  return BeforeLastDot(FileNameOnly(textPath)) + ".txb";
}

bool ConfirmTxbExport(Ui& ui, const std::string& name) {
  return ToLowerAscii(GetExtension(name)) == "txb" ||
         ui.MsgBox("This file doesn't have a TXB extension\rConvert anyway?", mb::YesNo, "Not a TXB File") ==
             mb::IdYes;
}

bool ExportToTxt(AppState& state, Ui& ui) {
  const int index = ui.SelectedIndex();
  if (index < 0 || index > state.LastEntry()) {
    ui.MsgBox("You need to select a file before you can export it");
    return false;
  }
  const HogEntry entry = state.Entries[static_cast<size_t>(index)];
  if (!ConfirmTxbExport(ui, entry.Listed)) {
    return false;
  }
  const auto output =
      AskOutputFile(ui, TextFilesFilter, BeforeLastDot(UnpaddedName(entry)) + ".txt");
  if (!output) return false;
  return ExportEntryText(state, ui, index, *output).IsDone();
}

Outcome ExportEntryText(AppState& state, Ui& ui, int index, const std::string& output) {
  if (index < 0 || index > state.LastEntry()) return Outcome::Refusal("no such entry");
  const HogEntry entry = state.Entries[static_cast<size_t>(index)];
  const std::string notWritten = output + " was not written";
  ui.Repaint();
  BusyPointer busy(ui);
  // The table's offsets hold only for the file they were read from.
  if (entry.Source == InsideHogMarker && RefuseIfHogChanged(state, ui))
    return Outcome::Refusal(notWritten);
  if (RefuseIfTableData(state, ui, output)) return Outcome::Refusal(notWritten);

  const auto made = NewScratchFile(state, ui);
  if (!made) return Outcome::Refusal(notWritten);
  const std::string& scratch = *made;
  // Data that a failure cut off is not converted: a text made from part of the entry would
  // pass for all of it. An entry the archive holds only part of is converted as far as it
  // goes, and said to be partial.
  bool complete = false;
  const bool copied = CopyEntryToScratch(state, ui, entry, scratch, complete);
  const bool converted = copied && CompanionTxbToTxt(scratch, output);
  if (copied && !converted) ui.MsgBox(kTxbError, mb::Ok, "Error");
  RemoveTempFile(state.TempFiles, scratch);
  if (!converted) return Outcome::Refusal(notWritten);
  Outcome outcome;
  if (!complete) outcome.AddProblem(output + " holds only the part of the entry that is there");
  return outcome;
}

bool ExportEntryToTxt(AppState& state, Ui& ui, int index, const std::string& output) {
  return ExportEntryText(state, ui, index, output).IsDone();
}

bool ImportFromTxt(AppState& state, Ui& ui) {
  const auto input = AskInputFile(ui, TextFilesFilter);
  if (!input) return false;
  return ImportEntryText(state, ui, *input, ImportedEntryName(*input)).IsDone();
}

Outcome ImportEntryText(AppState& state, Ui& ui, const std::string& input,
                        const std::string& entryName) {
  const std::string notImported = input + " was not imported";
  if (const std::string refusal = GameNameRefusalText(entryName); !refusal.empty()) {
    ui.MsgBox(refusal + "\rThe file " + input + " is not imported", mb::IconExclamation,
              "Import File");
    return Outcome::Refusal(notImported);
  }
  if (RefuseIfNotRegular(ui, input)) return Outcome::Refusal(notImported);

  BusyPointer busy(ui);
  ui.Repaint();
  const auto made = NewScratchFile(state, ui);
  if (!made) return Outcome::Refusal(notImported);
  const std::string& scratch = *made;
  if (!CompanionTxtToTxb(input, scratch)) {
    ui.MsgBox(TxtFailureText(input), mb::Ok, "Conversion Error");
    RemoveTempFile(state.TempFiles, scratch);
    return Outcome::Refusal(notImported);
  }
  // The scratch file now holds the entry's data until the archive is saved.
  if (AddOrReplaceEntry(state, ui, entryName, scratch) < 0) {
    RemoveTempFile(state.TempFiles, scratch);
    return Outcome::Refusal(notImported);
  }
  return {};
}

Outcome ConvertFile(AppState& state, Ui& ui, bool toText, const std::string& input,
                    const std::string& output) {
  return toText ? ConvertOnDiskTo(state, ui, input, output, CompanionTxbToTxt, kTxbError)
                : ConvertOnDiskTo(state, ui, input, output, CompanionTxtToTxb, kTxtError);
}

bool ConvertTxbToTxt(AppState& state, Ui& ui) {
  return ConvertOnDisk(state, ui, EncodedFilesFilter, TextFilesFilter, ".txt", CompanionTxbToTxt,
                       kTxbError);
}

bool ConvertTxtToTxb(AppState& state, Ui& ui) {
  return ConvertOnDisk(state, ui, TextFilesFilter, EncodedFilesFilter, ".txb", CompanionTxtToTxb,
                       kTxtError);
}

bool CheckCompanionLibrary(Ui& ui) {
  const CompanionCheck check = BindCompanionLibrary();
  if (check.Status == CompanionStatus::Ok) return true;
  ui.MsgBox(CompanionFailureText(check), mb::Ok, "System Error");
  return false;
}

}  // namespace zaltro
