// The main window's undo and redo: each command's button leaves a step when it changed the
// table; New and Open start a new history, Save and Save As mark the saved point.
#include <QPushButton>
#include <QShortcut>

#include "gui/main_window.h"

namespace zaltro {

void MainWindow::BuildUndo() {
  // Connected after each button's own handler, so they run once the command is over.
  const char* const changing[] = {"Btn_Add",       "Btn_Remove",      "Btn_Rename",
                                  "btn_sort",      "Btn_ImportTxt",   "Btn_EditMission",
                                  "Btn_Extract",   "Btn_ExportTxt",   "Btn_TxtToTxb",
                                  "Btn_TxbToTxt"};
  for (const char* name : changing)
    if (auto* b = findChild<QPushButton*>(QLatin1String(name)))
      connect(b, &QPushButton::clicked, this, &MainWindow::RecordChange);
  for (const char* name : {"Btn_NEw", "Btn_Open"})
    if (auto* b = findChild<QPushButton*>(QLatin1String(name)))
      connect(b, &QPushButton::clicked, this, &MainWindow::AfterOpen);
  for (const char* name : {"Btn_Save", "Btn_SaveAs"})
    if (auto* b = findChild<QPushButton*>(QLatin1String(name)))
      connect(b, &QPushButton::clicked, this, &MainWindow::AfterSave);

  auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
  undo->setObjectName("key_undo");
  connect(undo, &QShortcut::activated, this, &MainWindow::Undo);
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                  QKeySequence(Qt::CTRL | Qt::Key_Y)}) {
    auto* redo = new QShortcut(keys, this);
    redo->setObjectName("key_redo");
    connect(redo, &QShortcut::activated, this, &MainWindow::Redo);
  }
}

void MainWindow::RememberArchive() {
  undoPath_ = state_.HogPath;
  undoStamp_ = state_.HogStamp;
}

void MainWindow::RecordChange() { undo_.Record(state_); }

void MainWindow::ResetHistory() {
  // The list is laid out now, what showing it would do first (polished, so that its rows
  // take the height they will be shown at), while the step is made on another thread: at
  // 300,000 entries the layout takes some 8 ms and the step 4.
  undo_.Reset(state_, [this] {
    ensurePolished();
    lst_hog->doItemsLayout();
  });
}

void MainWindow::AfterOpen() {
  // Cancelled, the command left the table as it was; otherwise what is shown now was read
  // anew (or made new) and the steps of the one before do not apply to it.
  if (state_.HogPath == undoPath_ && state_.HogStamp == undoStamp_ &&
      !undo_.Record(state_))
    return;
  ResetHistory();
  RememberArchive();
  NoteRecent();
}

void MainWindow::AfterSave() {
  if (state_.HogPath == undoPath_ && state_.HogStamp == undoStamp_) return;  // nothing written
  undo_.Saved(state_);
  RememberArchive();
  NoteRecent();  // Save As: the new name
}

bool MainWindow::Undo() {
  if (!undo_.Undo(state_)) {
    if (undo_.StepsLostAtSave())
      MsgBox(UndoLostAtSaveText, mb::IconInformation, "Undo");
    return false;
  }
  SelectIndex(-1);
  TableChanged();
  return true;
}

bool MainWindow::Redo() {
  if (!undo_.Redo(state_)) return false;
  SelectIndex(-1);
  TableChanged();
  return true;
}

}  // namespace zaltro
