/*
 * Supplies default message titles and turns system errors into message text, which ShowErrorTrap
 * shows with an OK button.
 */
#include "shell/ui.h"

#include "shell/app_state.h"

namespace zaltro {

int Ui::MsgBox(const std::string& text, int flags, const std::string& title) {
  return ShowMessage(text, flags, title.empty() ? std::string(ProgramTitle) : title);
}

// On Linux, ENOENT gives "No such file or directory, #2".
std::string ErrorTrapText(const std::error_code& error) {
  return error.message() + ", #" + std::to_string(error.value());
}

std::string ErrorNumberText(const std::error_code& error) {
  return "Error #" + std::to_string(error.value()) + ", " + error.message();
}

void ShowErrorTrap(Ui& ui, const std::error_code& error) {
  ui.MsgBox(ErrorTrapText(error), mb::Ok, "Error");
}

}  // namespace zaltro
