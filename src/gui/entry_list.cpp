// The entry list's filter: the box above the list (Ctrl+F), the rows it leaves, and
// "Number of files" as "N of M" while it is on.
#include <algorithm>

#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QFile>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>

#include "archive/entry_filter.h"
#include "app/hog_commands.h"
#include "gui/main_window.h"
#include "gui/dialog_look.h"
#include "gui/frames.h"

namespace zaltro {

void EntryListModel::SetFilter(const std::string& needle, bool matchNothing) {
  beginResetModel();
  filter_ = needle;
  matchNothing_ = matchNothing;
  if (matchNothing_)
    shown_.clear();
  else if (!filter_.empty())
    shown_ = FilterEntries(state_.Entries, filter_);
  else
    shown_ = {};
  endResetModel();
}

int EntryListModel::EntryOf(int row) const {
  if (row < 0) return -1;
  if (!Filtered()) return row;
  return row < static_cast<int>(shown_.size()) ? shown_[static_cast<size_t>(row)] : -1;
}

int EntryListModel::RowOf(int entry) const {
  if (entry < 0) return -1;
  if (!Filtered()) return entry;
  const auto it = std::lower_bound(shown_.begin(), shown_.end(), entry);
  return it != shown_.end() && *it == entry ? static_cast<int>(it - shown_.begin()) : -1;
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractListModel::flags(index);
  if (index.isValid() && MakeDragFiles) f |= Qt::ItemIsDragEnabled;
  return f;
}

QStringList EntryListModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* EntryListModel::mimeData(const QModelIndexList& indexes) const {
  if (!MakeDragFiles) return nullptr;
  std::vector<int> entries;
  for (const QModelIndex& index : indexes)
    if (const int entry = EntryOf(index.row()); entry >= 0) entries.push_back(entry);
  std::sort(entries.begin(), entries.end());
  const std::vector<std::string> files = MakeDragFiles(entries);
  if (files.empty()) return nullptr;
  auto* mime = new QMimeData;
  QList<QUrl> urls;
  for (const std::string& f : files)
    urls << QUrl::fromLocalFile(QFile::decodeName(QByteArray(f.data(), static_cast<qsizetype>(f.size()))));
  mime->setUrls(urls);
  return mime;
}

void MainWindow::BuildDragOut() {
  model_->MakeDragFiles = [this](const std::vector<int>& entries) {
    return dragOut_.Prepare(state_, *this, entries);
  };
  lst_hog->setDragEnabled(true);
  lst_hog->setDragDropMode(QAbstractItemView::DragDrop);
  lst_hog->setDefaultDropAction(Qt::CopyAction);
}

void MainWindow::BuildFilter() {
  // Between the name strip and the list, as wide as the list.
  txt_filter = new QLineEdit(this);
  txt_filter->setObjectName("txt_filter");
  txt_filter->setGeometry(FromTwips(300, 435, 1515, 255));
  txt_filter->setPlaceholderText(QStringLiteral("Filter (Ctrl+F)"));
  txt_filter->setClearButtonEnabled(true);
  connect(txt_filter, &QLineEdit::textChanged, this, &MainWindow::FilterChanged);

  auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
  find->setObjectName("key_filter");
  connect(find, &QShortcut::activated, this, [this] {
    txt_filter->setFocus(Qt::ShortcutFocusReason);
    txt_filter->selectAll();
  });
  // Esc empties the box; Return or Down goes on to the rows it left.
  auto* clear = new QShortcut(QKeySequence(Qt::Key_Escape), txt_filter, nullptr, nullptr,
                              Qt::WidgetShortcut);
  connect(clear, &QShortcut::activated, txt_filter, &QLineEdit::clear);
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Down}) {
    auto* toList = new QShortcut(QKeySequence(key), txt_filter, nullptr, nullptr, Qt::WidgetShortcut);
    connect(toList, &QShortcut::activated, this, [this] {
      lst_hog->setFocus(Qt::TabFocusReason);
      if (!lst_hog->selectionModel()->hasSelection() && model_->rowCount() > 0)
        SelectIndex(model_->EntryOf(0));
    });
  }
  setTabOrder(txt_filter, lst_hog);

  for (const char* name : {"Lbl_NumFiles", "Label5", "Lbl_HogSize", "Label7", "Lbl_FileSize"})
    if (auto* label = Pic_Info->findChild<QLabel*>(QLatin1String(name)))
      countDesign_.push_back(label->geometry());
}

void MainWindow::FilterChanged(const QString& text) {
  // The selected entries that stay shown stay selected.
  const std::vector<int> selected = SelectedIndexes();
  const int current = model_->EntryOf(lst_hog->selectionModel()->currentIndex().row());
  bool outsideLatin1 = false;
  for (const QChar c : text) outsideLatin1 |= c.unicode() > 0xff;
  model_->SetFilter(outsideLatin1 ? std::string() : Bytes(text), outsideLatin1);

  QItemSelection keep;
  int runStart = -1, runEnd = -1;
  for (const int entry : selected) {
    const int row = model_->RowOf(entry);
    if (row < 0) continue;
    if (row == runEnd + 1 && runStart >= 0) {
      runEnd = row;
      continue;
    }
    if (runStart >= 0) keep.select(model_->index(runStart), model_->index(runEnd));
    runStart = runEnd = row;
  }
  if (runStart >= 0) keep.select(model_->index(runStart), model_->index(runEnd));
  QItemSelectionModel* selection = lst_hog->selectionModel();
  selection->select(keep, QItemSelectionModel::ClearAndSelect);
  const int currentRow = model_->RowOf(current);
  if (currentRow >= 0) {
    selection->setCurrentIndex(model_->index(currentRow), QItemSelectionModel::NoUpdate);
    lst_hog->scrollTo(model_->index(currentRow));
  }
  ShowEntryCount();
  lst_hog_Click();
  Pic_Info->update();
}

void MainWindow::ShowEntryCount() {
  const bool filtered = model_->Filtered();
  const QString text = QString::fromStdString(
      filtered ? FilteredCountText(static_cast<size_t>(model_->rowCount()), state_.Entries.size())
               : EntryCountText(state_));
  Lbl_NumFiles->setText(text);
  if (countDesign_.size() != 5) return;
  // "N of M" may not fit the count's designed place: the count widens and the labels
  // right of it move along (the strip has room for it), and go back when the filter is off.
  const int needed = filtered ? Lbl_NumFiles->fontMetrics().horizontalAdvance(text) + 4 : 0;
  const int extra = std::max(0, needed - countDesign_[0].width());
  QRect count = countDesign_[0];
  count.setWidth(count.width() + extra);
  Lbl_NumFiles->setGeometry(count);
  int i = 1;
  for (const char* name : {"Label5", "Lbl_HogSize", "Label7", "Lbl_FileSize"}) {
    if (auto* label = Pic_Info->findChild<QLabel*>(QLatin1String(name)))
      label->setGeometry(countDesign_[static_cast<size_t>(i)].translated(extra, 0));
    ++i;
  }
  Pic_Info->update();
}

}  // namespace zaltro
