#include "cli/terminal_ui.h"

namespace zaltro::cli {

std::string TerminalLine(const std::string& text) {
  std::string line = "zaltro-cli: ";
  for (const char c : text) {
    if (c == '\r')
      line += "; ";
    else if (c == '\n')
      line += ' ';  // one message, one line
    else
      line += c;
  }
  return line;
}

void TerminalUi::Alias(const std::string& path, const std::string& shownAs) {
  if (!path.empty()) aliases_.emplace_back(path, shownAs);
}

std::string TerminalUi::Line(const std::string& text) const {
  std::string shown = text;
  for (const auto& [path, as] : aliases_) {
    for (size_t at = shown.find(path); at != std::string::npos; at = shown.find(path, at + as.size()))
      shown.replace(at, path.size(), as);
  }
  std::string about = About;
  for (const auto& [path, as] : aliases_)
    if (about == path) about = as;
  if (!about.empty() && shown.find(about) == std::string::npos) shown = about + ": " + shown;
  return TerminalLine(shown);
}

void TerminalUi::Say(const std::string& text) {
  if (BeforeLine) BeforeLine();
  err_ << Line(text) << '\n' << std::flush;
}

void TerminalUi::Note(const std::string& text) {
  if (!Quiet) Say(text);
}

int TerminalUi::ShowMessage(const std::string& text, int flags, const std::string&) {
  const int buttons = flags & mb::ButtonMask;
  if (buttons != mb::YesNo && buttons != mb::YesNoCancel) {
    if ((flags & mb::IconMask) == mb::IconInformation)
      Note(text);
    else
      Say(text);
    return mb::IdOk;
  }
  // Printed even with --quiet: the answer decides what the command does.
  Say(text + (AnswerYes ? " [Yes]" : " [No]"));
  return AnswerYes ? mb::IdYes : mb::IdNo;
}

std::optional<std::string> TerminalUi::CommonDialog(const CommonDialogRequest& request) {
  Say(request.Title + ": no file given");
  return std::nullopt;
}

FileWindowAnswer TerminalUi::ShowFileWindow(const FileWindowRequest& request) {
  Say(request.Caption + ": no file given");
  return {};
}

std::string TerminalUi::ShowInputWindow(const std::string& prompt, const std::string&,
                                        const std::string&) {
  Say(prompt + ": nothing given");
  return "";
}

std::string TerminalUi::ShowSortWindow() { return "0"; }

int TerminalUi::ShowVersionWindow() { return GameVersion; }

}  // namespace zaltro::cli
