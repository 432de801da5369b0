/*
 * Gives the Ui questions and messages a basic form built on ShowMessage and SelectedIndex. Choices
 * and overwrite questions go through MsgBox and map its Yes, No and Cancel back to their own
 * answers, while the file and folder questions answer as if nothing had been chosen.
 */
#include "app/ui.h"

#include "app/app_state.h"

namespace zaltro {

int Ui::MsgBox(const std::string& text, int flags, const std::string& title) {
  return ShowMessage(text, flags, title.empty() ? std::string(ProgramTitle) : title);
}

// Returns a button's position. With three buttons, Yes gives 0, No 1 and anything else 2; with
// fewer than two the text is simply shown and the result is 0.
int Ui::AskChoice(const std::string& text, const std::string& title,
                  const std::vector<std::string>& buttons) {
  if (buttons.size() < 2) {
    MsgBox(text, mb::IconQuestion, title);
    return 0;
  }
  const int answer =
      MsgBox(text, (buttons.size() >= 3 ? mb::YesNoCancel : mb::YesNo) | mb::IconQuestion, title);
  if (answer == mb::IdYes) return 0;
  if (answer == mb::IdNo) return 1;
  return static_cast<int>(buttons.size()) - 1;
}

std::vector<int> Ui::SelectedIndexes() {
  const int row = SelectedIndex();
  if (row < 0) return {};
  return {row};
}

std::optional<std::string> Ui::AskFolder(const std::string&, const std::string&) {
  return std::nullopt;
}

// Never gives a to-all answer, so WriteEach asks again for each existing file.
OverwriteAnswer Ui::AskOverwrite(const std::string& text, const std::string& title) {
  switch (MsgBox(text, mb::YesNoCancel | mb::IconQuestion, title)) {
    case mb::IdYes: return OverwriteAnswer::Yes;
    case mb::IdNo: return OverwriteAnswer::No;
    default: return OverwriteAnswer::Cancel;
  }
}

std::vector<std::string> Ui::AskOpenFiles(const std::string&, const std::string&) { return {}; }

bool Ui::Progress(const std::string&, int64_t, int64_t, int64_t, int64_t) { return true; }

std::string ErrorTrapText(const std::error_code& error) {
  return error.message() + ", #" + std::to_string(error.value());
}

std::string ErrorNumberText(const std::error_code& error) {
  return "Error #" + std::to_string(error.value()) + ", " + error.message();
}

// Drops the file and the error, so text must already say what went wrong.
void Ui::FileError(const std::string&, const std::error_code&, const std::string& text, int flags,
                   const std::string& title) {
  MsgBox(text, flags, title);
}

void ShowErrorTrap(Ui& ui, const std::error_code& error, const std::string& file) {
  ui.FileError(file, error, ErrorTrapText(error), mb::Ok, "Error");
}

}  // namespace zaltro
