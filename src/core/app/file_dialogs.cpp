#include "app/file_dialogs.h"

#include "platform/file_io.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

// Shows the file window, starting in the session's current folder, which then follows
// the folder the window showed last, and keeps its answer in the hand-over values. False
// after Cancel.
bool AskThroughFileWindow(AppState& state, Ui& ui, FileWindowRequest request) {
  request.Folder = state.CurrentFolder;
  const FileWindowAnswer answer = ui.ShowFileWindow(request);
  if (!answer.Dir.empty()) state.CurrentFolder = answer.Dir;
  state.OpenDialogFile = answer.File;
  if (answer.File.empty()) return false;
  state.OpenDialogDir = answer.Dir;
  return true;
}

}  // namespace

std::vector<std::string> SetFileTypes(const std::string& extensions) {
  std::vector<std::string> patterns;
  // Extension k starts at offset 4k: three characters and one separator each.
  for (std::size_t p = 0; p + 1 < extensions.size(); p += 4)
    patterns.push_back("*." + extensions.substr(p, 3));
  patterns.push_back("*.*");
  return patterns;
}

std::string AskOpenFile(AppState& state, Ui& ui, const std::string& extensions) {
  FileWindowRequest request;
  request.Caption = "Open";
  request.ConfirmCaption = "Open";
  request.Patterns = SetFileTypes(extensions);
  if (!AskThroughFileWindow(state, ui, request)) return "";
  const std::string path = JoinPath(state.OpenDialogDir, state.OpenDialogFile);
  if (!RegularFileExists(path)) {
    ui.MsgBox("Could not find file " + path, mb::IconExclamation, "Error");
    return "";
  }
  return path;
}

std::string AskSaveFile(AppState& state, Ui& ui, const std::string& defaultName,
                        const std::string& extensions) {
  FileWindowRequest request;
  request.Caption = "Save file";
  request.ConfirmCaption = "Save";
  request.Patterns = SetFileTypes(extensions);
  request.InitialName = defaultName;
  if (!AskThroughFileWindow(state, ui, request)) return "";
  return JoinPath(state.OpenDialogDir, state.OpenDialogFile);
}

std::string AskInput(Ui& ui, const std::string& prompt, const std::string& title,
                     const std::string& defaultAnswer) {
  return ui.ShowInputWindow(prompt, title, defaultAnswer);
}

}  // namespace zaltro
