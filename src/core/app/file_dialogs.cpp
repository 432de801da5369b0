#include "app/file_dialogs.h"

#include "platform/file_io.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

// Shows the file window, starting in the session's current folder, which then follows
// the folder the window showed last: the path confirmed (its folder remembered in
// OpenDialogDir), or "" after Cancel.
std::string AskThroughFileWindow(AppState& state, Ui& ui, FileWindowRequest request) {
  request.Folder = state.CurrentFolder;
  const FileWindowAnswer answer = ui.ShowFileWindow(request);
  if (!answer.Dir.empty()) state.CurrentFolder = answer.Dir;
  if (answer.File.empty()) return "";
  state.OpenDialogDir = answer.Dir;
  return JoinPath(answer.Dir, answer.File);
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
  const std::string path = AskThroughFileWindow(state, ui, request);
  if (path.empty()) return "";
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
  return AskThroughFileWindow(state, ui, request);
}

std::string AskInput(Ui& ui, const std::string& prompt, const std::string& title,
                     const std::string& defaultAnswer) {
  return ui.ShowInputWindow(prompt, title, defaultAnswer);
}

}  // namespace zaltro
