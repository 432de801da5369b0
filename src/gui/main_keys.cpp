/*
 * Pairs key sequences with button object names and turns each pair into a QShortcut that clicks
 * the button. InstallShortcuts looks the buttons up once, so they must exist before it runs; a
 * name the window lacks is skipped.
 */
#include "gui/main_keys.h"

#include <QPushButton>
#include <QShortcut>

namespace zaltro {

const std::vector<ButtonShortcut>& MainWindowShortcuts() {
  static const std::vector<ButtonShortcut> keys = {
      {QKeySequence(Qt::CTRL | Qt::Key_N), "Btn_NEw"},
      {QKeySequence(Qt::CTRL | Qt::Key_O), "Btn_Open"},
      {QKeySequence(Qt::CTRL | Qt::Key_S), "Btn_Save"},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "Btn_SaveAs"},
      {QKeySequence(Qt::CTRL | Qt::Key_E), "Btn_Extract"},
      {QKeySequence(Qt::CTRL | Qt::Key_D), "Btn_Add"},
      {QKeySequence(Qt::Key_Insert), "Btn_Add"},
      {QKeySequence(Qt::Key_F2), "Btn_Rename"},
      {QKeySequence(Qt::CTRL | Qt::Key_Q), "Btn_Exit"},
  };
  return keys;
}

void InstallShortcuts(QWidget* window, const std::vector<ButtonShortcut>& shortcuts) {
  for (const ButtonShortcut& s : shortcuts) {
    auto* button = window->findChild<QPushButton*>(QLatin1String(s.Button));
    if (!button) continue;
    auto* shortcut = new QShortcut(s.Keys, window);
    // The name is not unique when two keys share a button: Ctrl+D and Insert both give
    // "key_Btn_Add", and findChild returns just one of them.
    shortcut->setObjectName(QStringLiteral("key_") + QLatin1String(s.Button));
    // click(), not the handler: the button's every connection runs, as for a mouse click.
    QObject::connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
  }
}

}  // namespace zaltro
