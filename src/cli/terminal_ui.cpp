#include "cli/terminal_ui.h"

#include "hog/file_io.h"

namespace zaltro::cli {

std::string TerminalLine(const std::string& title, const std::string& text) {
  std::string line = title + ": ";
  for (const char c : text) {
    if (c == '\r')
      line += "; ";
    else
      line += c;
  }
  return line;
}

void TerminalUi::Say(const std::string& title, const std::string& text) {
  err_ << TerminalLine(title, text) << '\n' << std::flush;
}

int TerminalUi::ShowMessage(const std::string& text, int flags, const std::string& title) {
  const int buttons = flags & mb::ButtonMask;
  if (buttons != mb::YesNo && buttons != mb::YesNoCancel) {
    Say(title, text);
    ++problems_;
    return mb::IdOk;
  }
  if (!Answers.empty()) {
    const int answer = Answers.front();
    Answers.pop_front();
    return answer;
  }
  Say(title, text + (AnswerYes ? " [Yes]" : " [No]"));
  if (AnswerYes) return mb::IdYes;
  ++problems_;
  return mb::IdNo;
}

std::optional<std::string> TerminalUi::CommonDialog(const CommonDialogRequest& request) {
  if (Dialogs.empty()) {
    Say(request.Title, "no file given");
    ++problems_;
    return std::nullopt;
  }
  DialogAnswer answer = Dialogs.front();
  Dialogs.pop_front();
  if (request.Save && request.ConfirmOverwrite && !answer.ReplaceOk && !AnswerYes &&
      NameTaken(answer.Path)) {
    Say(request.Title, answer.Path + " already exists; it is not replaced");
    ++problems_;
    return std::nullopt;
  }
  return answer.Path;
}

FileWindowAnswer TerminalUi::ShowFileWindow(const FileWindowRequest&) {
  if (FileWindows.empty()) return {};
  FileWindowAnswer answer = FileWindows.front();
  FileWindows.pop_front();
  return answer;
}

std::string TerminalUi::ShowInputWindow(const std::string&, const std::string&,
                                        const std::string&) {
  if (Inputs.empty()) return "";
  std::string answer = Inputs.front();
  Inputs.pop_front();
  return answer;
}

std::string TerminalUi::ShowSortWindow() {
  if (Sorts.empty()) return "0";
  std::string answer = Sorts.front();
  Sorts.pop_front();
  return answer;
}

int TerminalUi::ShowVersionWindow() { return GameVersion; }

}  // namespace zaltro::cli
