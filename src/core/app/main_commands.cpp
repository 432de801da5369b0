#include "app/main_commands.h"

#include <filesystem>
#include <optional>
#include <system_error>


#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "app/selection_commands.h"
#include "app/text_commands.h"
#include "archive/safe_names.h"
#include "app/mission_commands.h"
#include "platform/association.h"
#include "platform/program_dir.h"
#include "platform/companion_binding.h"
#include "platform/temp_files.h"
#include "platform/paths.h"

namespace zaltro {
namespace {

namespace fs = std::filesystem;

bool IsExistingFile(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

}  // namespace

bool AskAboutChanges(AppState& state, Ui& ui, ChangesQuestion which) {
  if (!state.HogChanged) return true;
  const int answer =
      which == ChangesQuestion::Close
          ? ui.MsgBox("File has changed\rSave Changes?", mb::YesNoCancel | mb::IconQuestion, "Question")
          : ui.MsgBox("File not saved\rSave changes?", mb::YesNoCancel | mb::IconQuestion,
                      "File has changed");
  if (answer == mb::IdCancel) return false;
  if (answer == mb::IdYes) {
    // Going on after Yes would drop the changes unless they were written: a save that
    // failed, was refused or whose Save As dialog was cancelled abandons the command.
    if (!SaveHog(state, ui) && state.HogChanged) return false;
  }
  return true;
}

bool StartUp(AppState& state, Ui& ui, const std::string& programDir,
             const std::vector<std::string>& args, Preferences& prefs, const StartupSteps& steps) {
  ClearHog(state);
  ui.TableChanged();

  prefs = LoadPreferences(SettingsFilePath(programDir), prefs, programDir);
  state.OpenPath = prefs.OpenPath;
  state.SavePath = prefs.SavePath;
  if (steps.ApplyPreferences) steps.ApplyPreferences(prefs);

  // A build folder's editor never registers itself: under the installed program's
  // desktop-file name it would hide the package's entry, and its own would break once the
  // folder is gone.
  if (steps.CheckAssociation)
    steps.CheckAssociation(programDir);
  else if (IsInstalledProgram(programDir))
    CheckHogAssociation(programDir);

  if (!(steps.CheckCompanion ? steps.CheckCompanion(ui) : CheckCompanionLibrary(ui))) return false;

  state.LockoutOn = !(args.size() == 1 && args[0] == LockoutOffSwitch);

  if (!args.empty() && IsExistingFile(args[0])) {
    if (LoadHog(state, ui, args[0])) {
      LookForMission(state, ui);
      return true;
    }
  }
  state.HogChanged = false;
  ui.TableChanged();
  return true;
}

void NewHog(AppState& state, Ui& ui) {
  if (!AskAboutChanges(state, ui, ChangesQuestion::NewOrOpen)) return;
  ClearHog(state);
  state.Mission.Present = false;
  state.HogChanged = false;
  ui.TableChanged();
}

bool OpenArchive(AppState& state, Ui& ui, const std::string& path) {
  bool loaded = false;
  {
    BusyPointer busy(ui);
    loaded = LoadHog(state, ui, path);
  }
  if (loaded) LookForMission(state, ui);
  // LoadHog made the archive's folder current, even for a file it rejected.
  if (!state.CurrentFolder.empty()) state.OpenPath = state.CurrentFolder;
  return loaded;
}

void OpenHogCommand(AppState& state, Ui& ui) {
  try {
    if (!AskAboutChanges(state, ui, ChangesQuestion::NewOrOpen)) return;
    CommonDialogRequest request;
    // The dialog starts there itself: a cancelled dialog leaves the current folder alone.
    request.InitialDir = DialogStartFolder(state.HogPath, state.OpenPath);
    request.Title = OpenHogTitle;
    request.Filter = OpenArchiveFilter();
    request.FileMustExist = true;
    const auto chosen = ui.CommonDialog(request);
    if (!chosen || chosen->empty()) return;
    OpenArchive(state, ui, *chosen);
  } catch (const std::system_error& e) {
    ShowErrorTrap(ui, e.code());
  } catch (const std::bad_alloc&) {
    ShowErrorTrap(ui, std::make_error_code(std::errc::not_enough_memory));
  }
}

bool OpenDroppedArchive(AppState& state, Ui& ui, const std::string& path) {
  if (!AskAboutChanges(state, ui, ChangesQuestion::NewOrOpen)) return false;
  return OpenArchive(state, ui, path);
}

void DropFiles(AppState& state, Ui& ui, const std::vector<std::string>& paths) {
  // The files go in together, as Add Several Files adds them: one progress window, and
  // its Cancel puts the table back as it was before the drop.
  std::vector<std::string> adding;
  for (const std::string& path : paths) {
    if (!IsArchiveName(path) || !RegularFileExists(path)) {
      adding.push_back(path);
      continue;
    }
    const int choice = ui.AskChoice(FileNameOnly(path) + "\r" + DroppedArchiveQuestion,
                                    DroppedArchiveTitle, {"Open", "Add", "Cancel"});
    if (choice == 0) {
      // The files dropped with it belonged to the archive that is being left.
      if (!adding.empty()) AddPaths(state, ui, adding);
      OpenDroppedArchive(state, ui, path);
      return;
    }
    if (choice == 1) adding.push_back(path);
  }
  if (!adding.empty()) AddPaths(state, ui, adding);
}

bool QueryClose(AppState& state, Ui& ui) {
  return AskAboutChanges(state, ui, ChangesQuestion::Close);
}

bool EditMissionRefused(AppState& state, Ui& ui) {
  // A mission edited here would never be written: none goes beside such an archive.
  if (!MissionGoesWith(*state.Format, state.HogPath)) {
    // Named for what has none: the format the name says, else the one the file holds.
    const ArchiveFormat* named = FormatOfName(state.HogPath);
    const ArchiveFormat& without = named && !named->MissionBeside ? *named : *state.Format;
    ui.MsgBox("A " + std::string(without.Noun) + " has no mission file\rSave it as a Hog file to give it one",
              mb::IconInformation, "Can't edit mission file");
    return true;
  }
  if (!(IsMainHog(state.HogPath) && state.LockoutOn)) return false;
  ui.MsgBox("This is one of the main descent levels\rCannot edit MSN/MN2 file, sorry",
            mb::IconInformation, "Can't edit mission file");
  return true;
}

void ShutDown(AppState& state, const std::string& settingsFile, Preferences prefs) {
  prefs.OpenPath = state.OpenPath;
  prefs.SavePath = state.SavePath;
  SavePreferences(settingsFile, prefs);
  DeleteTempFiles(state.TempFiles);
}

}  // namespace zaltro
