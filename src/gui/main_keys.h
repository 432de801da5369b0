// The main window's keyboard shortcuts, as desktop programs have them, beside the access
// keys of the captions: each presses the button of its command, so that a key does
// exactly what a click does.
#pragma once

#include <QKeySequence>
#include <vector>

class QWidget;

namespace zaltro {

struct ButtonShortcut {
  QKeySequence Keys;
  const char* Button;  // the object name of the button it presses
};

// Ctrl+N, Ctrl+O, Ctrl+S, Ctrl+Shift+S, Ctrl+E (extract), Ctrl+D and Insert (add), F2
// (rename), Ctrl+Q (exit). Del is the entry list's own key.
const std::vector<ButtonShortcut>& MainWindowShortcuts();

// Gives window a shortcut for each entry whose button it has.
void InstallShortcuts(QWidget* window, const std::vector<ButtonShortcut>& shortcuts);

}  // namespace zaltro
