// The main window's side of the seam for the commands on several entries: the selected
// rows, the folder question and the overwrite question with its "to all" answers.
#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTreeView>
#include <QMenu>
#include <QMessageBox>
#include <QShortcut>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringDecoder>

#include "app/hog_commands.h"
#include "app/selection_commands.h"
#include "gui/main_window.h"
#include "gui/dialog_look.h"
#include "gui/viewer_window.h"

namespace zaltro {
namespace {

// A path and an entry name in one text: UTF-8 when it is valid UTF-8, Latin-1 otherwise,
// as the window's other messages show them.
QString Shown(const std::string& bytes) {
  // Stateless makes a sequence cut off at the end count as an error instead of being held for a
  // next call. Storing the result in a QString runs the decoding, so hasError has its answer only
  // after that.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // One bad byte turns the whole text to Latin-1: beside a lone E9, a valid C3 A9 shows as two
  // characters.
  return utf8.hasError() ? Latin1(bytes) : text;
}

}  // namespace

std::vector<int> MainWindow::SelectedIndexes() {
  std::vector<int> rows;
  // The view's rows are translated to entry numbers, since a filter or an order makes them differ;
  // a row without an entry is left out.
  for (const QModelIndex& index : lst_hog->selectionModel()->selectedRows())
    if (const int entry = model_->EntryOf(index.row()); entry >= 0) rows.push_back(entry);
  // Selected rows come in no promised order, and an ordered view shuffles entries: rows 0 and 1
  // showing entries 7 and 2 give {2, 7}.
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::optional<std::string> MainWindow::AskFolder(const std::string& title,
                                               const std::string& initialDir) {
  QFileDialog dialog(this, Shown(title));
  dialog.setObjectName("FolderDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog, QGuiApplication::platformName() == "offscreen");
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  const std::string dir = initialDir.empty() ? WorkingFolder() : initialDir;
  // Paths go through decodeName here and encodeName on the way back, not through Shown, which is
  // for display and cannot be reversed.
  dialog.setDirectory(QFile::decodeName(QByteArray(dir.data(), static_cast<qsizetype>(dir.size()))));
  // Override cursors stack: the arrow covers the pointer set now until the matching restore, so no
  // return may come between the two.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  QApplication::restoreOverrideCursor();
  if (!accepted) return std::nullopt;
  const QByteArray chosen = QFile::encodeName(dialog.selectedFiles().constFirst());
  return std::string(chosen.constData(), static_cast<size_t>(chosen.size()));
}

OverwriteAnswer MainWindow::AskOverwrite(const std::string& text, const std::string& title) {
  // Has to come before QuestionParent picks the box's parent, which may be the progress window if
  // that one is showing.
  HoldProgressForQuestion();
  QString body = Shown(text);
  body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox box(QMessageBox::Question, Shown(title), body,
                  QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                      QMessageBox::NoToAll | QMessageBox::Cancel,
                  QuestionParent());
  box.setObjectName("MsgBox");
  // Left to detect the format, Qt could take a name holding tags for rich text and hide part of
  // it.
  box.setTextFormat(Qt::PlainText);
  // Enter pressed without reading replaces nothing.
  box.setDefaultButton(QMessageBox::No);
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const int answer = box.exec();
  QApplication::restoreOverrideCursor();
  switch (answer) {
    case QMessageBox::Yes: return OverwriteAnswer::Yes;
    case QMessageBox::YesToAll: return OverwriteAnswer::YesToAll;
    case QMessageBox::No: return OverwriteAnswer::No;
    case QMessageBox::NoToAll: return OverwriteAnswer::NoToAll;
    // Escape and closing the box arrive here too, as Qt reports them as the Cancel button.
    default: return OverwriteAnswer::Cancel;
  }
}

bool MainWindow::Progress(const std::string& title, int64_t item, int64_t items, int64_t bytes,
                        int64_t totalBytes) {
  // The title is taken only when the window is made; later steps reuse it until ProgressDone or
  // HoldProgressForQuestion drops it.
  if (!progress_) {
    progress_ = new QProgressDialog(this);
    progress_->setObjectName("Frm_Progress");
    progress_->setWindowTitle(Shown(title));
    progress_->setWindowModality(Qt::WindowModal);  // it repaints while it runs
    progress_->setMinimumDuration(1000);            // only work that takes long shows it
    // Otherwise reaching the maximum would reset and hide the window before ProgressDone is
    // called.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setCancelButtonText(QStringLiteral("Cancel"));
  }
  // The bar counts bytes (in KiB, which an int holds for any archive) when there are any.
  const bool byBytes = totalBytes > 0;
  // 3 GiB is 3221225472 bytes, too many for an int, but 3145728 KiB. A total of 500 bytes divides
  // to 0 and is raised to 1, because Qt shows a range of 0 to 0 as a busy bar without progress.
  progress_->setMaximum(static_cast<int>(byBytes ? std::max<int64_t>(1, totalBytes / 1024) : std::max<int64_t>(1, items)));
  // item counts from 0: item 0 of 5 reads "Entry 1 of 5", and a closing call with item 5 still
  // reads "Entry 5 of 5".
  progress_->setLabelText(QStringLiteral("Entry %1 of %2\n%3 of %4 bytes")
                              .arg(std::min(item + 1, items))
                              .arg(items)
                              .arg(QString::fromStdString(FormatHogSize(bytes)),
                                   QString::fromStdString(FormatHogSize(totalBytes))));
  // On a modal progress dialog setValue also processes events, so a click on Cancel gets through
  // here; that is why wasCanceled is asked afterwards.
  progress_->setValue(static_cast<int>(byBytes ? bytes / 1024 : item));
  return !progress_->wasCanceled();
}

void MainWindow::ProgressDone() {
  if (!progress_) return;
  progress_->close();
  // Deletion waits for the event loop, while clearing the pointer at once lets the next Progress
  // start with a new window and no earlier cancel.
  progress_->deleteLater();
  progress_ = nullptr;
}

std::vector<std::string> MainWindow::AskOpenFiles(const std::string& title,
                                                const std::string& initialDir) {
  QFileDialog dialog(this, Shown(title));
  dialog.setObjectName("FilesDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog, QGuiApplication::platformName() == "offscreen");
  dialog.setFileMode(QFileDialog::ExistingFiles);
  const std::string dir = initialDir.empty() ? WorkingFolder() : initialDir;
  dialog.setDirectory(QFile::decodeName(QByteArray(dir.data(), static_cast<qsizetype>(dir.size()))));
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  QApplication::restoreOverrideCursor();
  std::vector<std::string> paths;
  // Cancelling gives an empty list, where AskFolder gives nullopt.
  if (!accepted) return paths;
  for (const QString& file : dialog.selectedFiles()) {
    const QByteArray b = QFile::encodeName(file);
    paths.emplace_back(b.constData(), static_cast<size_t>(b.size()));
  }
  return paths;
}

void MainWindow::BuildAddFiles() {
  auto* add = findChild<QPushButton*>("Btn_Add");
  // The button must exist before this runs; without it the shortcut is not made either.
  if (!add) return;
  add->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(add, &QWidget::customContextMenuRequested, this, [this, add] {
    QMenu menu(this);
    menu.setObjectName("Mnu_Add");
    menu.addAction(QStringLiteral("Add Several Files..."), this, &MainWindow::AddSeveralFiles);
    menu.exec(add->mapToGlobal(add->rect().bottomLeft()));
  });
  auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this);
  key->setObjectName("key_add_files");
  connect(key, &QShortcut::activated, this, &MainWindow::AddSeveralFiles);
}

void MainWindow::AddSeveralFiles() {
  // The qualifier is needed: inside the class the plain name finds this member, not the free
  // function.
  zaltro::AddSeveralFiles(state_, *this);
  // The menu and the shortcut bypass the button's clicked signal, to which BuildUndo ties
  // RecordChange, so the undo step is recorded here, once the command is over.
  RecordChange();
  ShowCaption();
}

void MainWindow::BuildView() {
  auto* view = new QPushButton(QStringLiteral("&View File"), this);
  view->setObjectName("Btn_View");
  view->setGeometry(FromTwips(300, 3540, 1515, 315));
  connect(view, &QPushButton::clicked, this, &MainWindow::Btn_View_Click);
  // Enter on a row (the list's key filter), or a double click: never the single click a
  // desktop may set for "activation", which would open a viewer for each row selected.
  connect(lst_hog, &QAbstractItemView::doubleClicked, this, &MainWindow::Btn_View_Click);
}

void MainWindow::Btn_View_Click() {
  const int index = SelectedIndex();
  // LastEntry is itself a valid index, hence the strict comparison; a negative index means nothing
  // is selected.
  if (index < 0 || index > state_.LastEntry()) {
    MsgBox("You need to select a file in the Hog before you can view it");
    return;
  }
  OpenViewerWindow(this, state_, *this, index);
}

}  // namespace zaltro
