// The entry list's filter: the box above the list (Ctrl+F), the rows it leaves, and
// "Number of files" as "N of M" while it is on.
#include <algorithm>

#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <numeric>
#include <QFile>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>

#include "archive/entry_filter.h"
#include "archive/entry_types.h"
#include "app/game_check.h"
#include "app/hog_commands.h"
#include "gui/main_window.h"
#include "gui/dialog_look.h"
#include "gui/frames.h"

namespace zaltro {

namespace {

// A drag's data: the names of its files are known when the drag starts; the files are
// written the first time the target asks for them.
class DragMime : public QMimeData {
 public:
  DragMime(DragFiles files, std::function<std::vector<std::string>(const DragFiles&)> write)
      : files_(std::move(files)), write_(std::move(write)) {}
  const DragFiles& Files() const { return files_; }
  bool Written() const { return written_; }

  // The format is announced without calling write_, so a target that merely asks what is offered
  // causes no files to be written.
  QStringList formats() const override { return {QStringLiteral("text/uri-list")}; }

 protected:
  // Qt calls this const method when the data is wanted, hence the mutable members. Later requests
  // are answered from made_.
  QVariant retrieveData(const QString& format, QMetaType type) const override {
    if (format != QLatin1String("text/uri-list")) return QMimeData::retrieveData(format, type);
    if (!written_) {
      // Set before the call, so a request that comes in during the write, or after one that made
      // nothing, does not start a second write.
      written_ = true;
      made_ = write_(files_);
    }
    QVariantList urls;
    for (const std::string& f : made_)
      urls << QUrl::fromLocalFile(QFile::decodeName(QByteArray(f.data(), static_cast<qsizetype>(f.size()))));
    return urls;
  }

 private:
  DragFiles files_;
  std::function<std::vector<std::string>(const DragFiles&)> write_;
  mutable bool written_ = false;
  mutable std::vector<std::string> made_;
};

}  // namespace

// DragMime is local to this source, so the cast succeeds just for drags made by mimeData below;
// data from another program, or null, gives false.
bool EntryListModel::EntryDrag(const QMimeData* mime) {
  return dynamic_cast<const DragMime*>(mime) != nullptr;
}

// The view's layout asks for each row's index and flags, 300,000 times at an open: both
// answer without a virtual call on the way.
QModelIndex EntryListModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || column < 0 || column >= ColumnCount || row >= Rows())
    return {};
  return createIndex(row, column);
}

// shown_ is in use when a filter or a column order is on. In the plain archive view rows and
// entries have the same numbers, so no table of them is kept and the count comes from the entries
// directly.
int EntryListModel::Rows() const {
  return static_cast<int>(Filtered() || order_ != ViewOrder::Archive ? shown_.size()
                                                                     : state_.Entries.size());
}

int EntryListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Rows();
}

int EntryListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

// Rows are translated to entries here, at each request, so the indexes carry no data of their own.
// The bounds check matters because EntryOf passes a row of the plain view through without
// comparing it with the number of entries.
QVariant EntryListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::TextAlignmentRole)
    return index.column() == SizeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
  if (role != Qt::DisplayRole) return {};
  const int entry = EntryOf(index.row());
  if (entry < 0 || entry >= static_cast<int>(state_.Entries.size())) return {};
  const HogEntry& e = state_.Entries[static_cast<size_t>(entry)];
  switch (index.column()) {
    case SizeColumn: return QString::fromStdString(FormatCount(e.Size));
    case TypeColumn: return Latin1(EntryType(e.Listed));
    default: return Latin1(e.Listed);
  }
}

QVariant EntryListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case NameColumn: return QStringLiteral("Name");
    case SizeColumn: return QStringLiteral("Size");
    case TypeColumn: return QStringLiteral("Type");
    default: return {};
  }
}

// Fills shown_ (row to entry) and, for a column order, rowOf_ (entry to row, -1 for filtered out).
// The filter comes first, so just the remaining entries are ordered. With three entries and shown_
// = {2, 0}, rowOf_ becomes {1, -1, 0}. In archive order rowOf_ stays empty and RowOf searches
// shown_ instead.
void EntryListModel::Rebuild() {
  const bool ordered = order_ != ViewOrder::Archive;
  if (matchNothing_)
    shown_.clear();
  else if (!filter_.empty())
    shown_ = FilterEntries(state_.Entries, filter_);
  else if (ordered) {
    shown_.resize(state_.Entries.size());
    std::iota(shown_.begin(), shown_.end(), 0);
  } else
    shown_ = {};
  rowOf_ = {};
  if (!ordered) return;
  OrderShown(state_.Entries, shown_, order_, descending_);
  rowOf_.assign(state_.Entries.size(), -1);
  for (size_t row = 0; row < shown_.size(); ++row)
    rowOf_[static_cast<size_t>(shown_[row])] = static_cast<int>(row);
}

// A model reset makes the views drop their selection and current row. Callers that want to keep
// them must note the entries first and restore them afterwards, as FilterChanged and OrderView do.
void EntryListModel::Reset() {
  beginResetModel();
  Rebuild();
  endResetModel();
}

void EntryListModel::SetFilter(const std::string& needle, bool matchNothing) {
  filter_ = needle;
  matchNothing_ = matchNothing;
  Reset();
}

void EntryListModel::sort(int column, Qt::SortOrder order) {
  switch (column) {
    case NameColumn: order_ = ViewOrder::Name; break;
    case SizeColumn: order_ = ViewOrder::Size; break;
    case TypeColumn: order_ = ViewOrder::Type; break;
    // The header sends column -1 when its sort indicator is cleared, which leads back to the
    // archive's order.
    default: order_ = ViewOrder::Archive; break;
  }
  // Archive order has no direction, so a descending flag sent along with it is dropped.
  descending_ = order_ != ViewOrder::Archive && order == Qt::DescendingOrder;
  Reset();
}

// The row's entry number, -1 for a negative row or one past the end of shown_. In the plain view
// the row itself is returned, with no upper check.
int EntryListModel::EntryOf(int row) const {
  if (row < 0) return -1;
  if (!Filtered() && order_ == ViewOrder::Archive) return row;
  return row < static_cast<int>(shown_.size()) ? shown_[static_cast<size_t>(row)] : -1;
}

// The reverse of EntryOf, -1 for an entry that is not shown. A column order uses the table made by
// Rebuild; a filter in archive order uses a binary search, which needs shown_ to be ascending.
int EntryListModel::RowOf(int entry) const {
  if (entry < 0) return -1;
  if (order_ != ViewOrder::Archive)
    return entry < static_cast<int>(rowOf_.size()) ? rowOf_[static_cast<size_t>(entry)] : -1;
  if (!Filtered()) return entry;
  // With shown_ = {1, 4, 7}, entry 4 is found at row 1, while 5 stops at the 7 and gives -1.
  const auto it = std::lower_bound(shown_.begin(), shown_.end(), entry);
  return it != shown_.end() && *it == entry ? static_cast<int>(it - shown_.begin()) : -1;
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex& index) const {
  // A table model's: a row of this model can be selected, and has no rows under it.
  if (!index.isValid() || index.model() != this) return {};
  Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
  // Until BuildDragOut has set PlanDrag, rows can be selected but not dragged.
  if (PlanDrag) f |= Qt::ItemIsDragEnabled;
  return f;
}

QStringList EntryListModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

// Plans the files of a drag without writing them; DragMime calls WriteDrag later. The caller owns
// the result, which is null when the callbacks are not set or the plan has no steps.
QMimeData* EntryListModel::mimeData(const QModelIndexList& indexes) const {
  if (!PlanDrag || !WriteDrag) return nullptr;
  std::vector<int> entries;
  for (const QModelIndex& index : indexes)
    if (const int entry = EntryOf(index.row()); entry >= 0 && index.column() == NameColumn)
      entries.push_back(entry);
  // The indexes come in the order of the selection or the view; sorting puts the entries into
  // archive order and lets unique drop repeats.
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  DragFiles files = PlanDrag(entries);
  if (files.Steps.empty()) return nullptr;
  return new DragMime(std::move(files), WriteDrag);
}

// Runs the drag itself rather than leaving it to the base class, because the outcome of exec
// decides whether the planned files are discarded.
void EntryListView::startDrag(Qt::DropActions) {
  const QModelIndexList rows = selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  QMimeData* mime = model()->mimeData(rows);
  if (!mime) return;
  const auto* ours = dynamic_cast<DragMime*>(mime);
  // Copied before setMimeData hands the data to the drag, since the folder's name is still needed
  // after exec, when the drag may have gone.
  const std::string folder = ours ? ours->Files().Folder : std::string();
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  // Nothing of this window takes its own entries: only another program can.
  const Qt::DropAction done = drag->exec(Qt::CopyAction, Qt::CopyAction);
  // After an accepted drop the folder is left in place, because the target may still be reading
  // the files when exec returns.
  if (done == Qt::IgnoreAction && DragEnded) DragEnded(folder);
}

// Connects the model and the view to dragOut_: plan at the start of a drag, write on the first
// request for data, discard when nobody took it. The cast requires lst_hog to have been created as
// an EntryListView.
void MainWindow::BuildDragOut() {
  model_->PlanDrag = [this](const std::vector<int>& entries) {
    return dragOut_.Plan(state_, *this, entries);
  };
  model_->WriteDrag = [this](const DragFiles& files) { return dragOut_.Write(state_, *this, files); };
  // Dropped nowhere (or back on this window): the files, made or not, go with the drag.
  static_cast<EntryListView*>(lst_hog)->DragEnded = [this](const std::string& folder) {
    dragOut_.Discard(folder);
  };
  lst_hog->setDragEnabled(true);
  lst_hog->setDragDropMode(QAbstractItemView::DragDrop);
  lst_hog->setDefaultDropAction(Qt::CopyAction);
}

void MainWindow::BuildFilter() {
  // Between the name strip and the list, as wide as the list.
  txt_filter = new QLineEdit(this);
  txt_filter->setObjectName("txt_filter");
  // In pixels: left 20, top 29, 101 wide and 17 high.
  txt_filter->setGeometry(FromTwips(300, 435, 1515, 255));
  txt_filter->setPlaceholderText(QStringLiteral("Filter (Ctrl+F)"));
  txt_filter->setClearButtonEnabled(true);
  // Connected to textChanged, so the clear button and Esc reach the filter by the same path as
  // typing.
  connect(txt_filter, &QLineEdit::textChanged, this, &MainWindow::FilterChanged);

  // A shortcut of the whole window, so it works from any of its widgets. Those for the box below
  // use WidgetShortcut and act just while the box has the focus, which leaves Esc, Return and Down
  // free elsewhere.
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
      // A selection that survived the filter is kept; otherwise the first row is taken.
      // SelectIndex wants an entry number, hence EntryOf(0) and not 0.
      if (!lst_hog->selectionModel()->hasSelection() && model_->rowCount() > 0)
        SelectIndex(model_->EntryOf(0));
    });
  }
  setTabOrder(txt_filter, lst_hog);

  // Notes the designed places before ShowEntryCount moves any of these labels. The order must
  // match the one used there, with the count itself first. This must run once: a second call would
  // append five more and fail the size check there.
  for (const char* name : {"Lbl_NumFiles", "Label5", "Lbl_HogSize", "Label7", "Lbl_FileSize"})
    if (auto* label = Pic_Info->findChild<QLabel*>(QLatin1String(name)))
      countDesign_.push_back(label->geometry());
}

void MainWindow::FilterChanged(const QString& text) {
  // Selection and current row are noted as entry numbers, since SetFilter resets the model and row
  // numbers change their meaning. Without a current row the value is -1, which KeepSelection
  // passes over.
  const std::vector<int> selected = SelectedIndexes();
  const int current = model_->EntryOf(lst_hog->selectionModel()->currentIndex().row());
  // Names are shown one byte a character, so a character above U+00FF can be in none of them.
  // Bytes would turn it into "?" and find names with a question mark, so the model is told to
  // match nothing instead.
  bool outsideLatin1 = false;
  for (const QChar c : text) outsideLatin1 |= c.unicode() > 0xff;
  model_->SetFilter(outsideLatin1 ? std::string() : Bytes(text), outsideLatin1);
  KeepSelection(selected, current);
}

void MainWindow::OrderView(int column, Qt::SortOrder order) {
  const std::vector<int> selected = SelectedIndexes();
  const int current = model_->EntryOf(lst_hog->selectionModel()->currentIndex().row());
  model_->sort(column, order);
  // Must follow sort, because ShowColumns asks the model for its new order.
  ShowColumns();
  KeepSelection(selected, current);
}

// Restores a selection after a model reset from entry numbers, which stay the same while rows
// move. Entries that the filter hides drop out of the selection.
void MainWindow::KeepSelection(const std::vector<int>& selected, int current) {
  // The selected entries that stay shown stay selected, in runs of rows.
  std::vector<int> rows;
  rows.reserve(selected.size());
  for (const int entry : selected)
    if (const int row = model_->RowOf(entry); row >= 0) rows.push_back(row);
  // Under a column order neighbouring entries may lie far apart, so the rows must be sorted before
  // runs can be found.
  std::sort(rows.begin(), rows.end());
  QItemSelection keep;
  const int last = EntryListModel::ColumnCount - 1;
  // Each run becomes one range: rows 2, 3, 4 and 8 give 2 to 4 and 8 to 8. With many entries
  // selected this keeps the selection small.
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    // The range spans all columns, because selectedRows, which startDrag relies on, counts a row
    // just when every column of it is selected.
    keep.select(model_->index(rows[i], 0), model_->index(rows[j], last));
    i = j + 1;
  }
  QItemSelectionModel* selection = lst_hog->selectionModel();
  selection->select(keep, QItemSelectionModel::ClearAndSelect);
  const int currentRow = model_->RowOf(current);
  if (currentRow >= 0) {
    // NoUpdate moves the current row without touching the selection restored above.
    selection->setCurrentIndex(model_->index(currentRow), QItemSelectionModel::NoUpdate);
    lst_hog->scrollTo(model_->index(currentRow));
  }
  ShowEntryCount();
  lst_hog_Click();
  Pic_Info->update();
}

void MainWindow::ShowEntryCount() {
  const bool filtered = model_->Filtered();
  QString text = QString::fromStdString(
      filtered ? FilteredCountText(static_cast<size_t>(model_->rowCount()), state_.Entries.size())
               : EntryCountText(state_));
  // Several rows selected: how many, beside the count.
  if (selectedCount_ > 1) text += QStringLiteral(", %1 selected").arg(selectedCount_);
  Lbl_NumFiles->setText(text);
  // If one of the five labels was not found, the designed places cannot be matched to the names,
  // so just the text changes.
  if (countDesign_.size() != 5) return;
  // "N of M" may not fit the count's designed place: the count widens and the labels
  // right of it move along (the strip has room for it), and go back when the filter is off.
  const int needed = filtered || selectedCount_ > 1
                         ? Lbl_NumFiles->fontMetrics().horizontalAdvance(text) + 4
                         : 0;
  // With a designed width of 40 and a text needing 70, extra is 30 and the four labels move 30
  // pixels right. A text that fits gives 0, which puts everything back.
  const int extra = std::max(0, needed - countDesign_[0].width());
  // Measured from the designed place, not the present one, so repeated calls do not add up.
  QRect count = countDesign_[0];
  count.setWidth(count.width() + extra);
  Lbl_NumFiles->setGeometry(count);
  int i = 1;
  for (const char* name : {"Label5", "Lbl_HogSize", "Label7", "Lbl_FileSize"}) {
    if (auto* label = Pic_Info->findChild<QLabel*>(QLatin1String(name)))
      label->setGeometry(countDesign_[static_cast<size_t>(i)].translated(extra, 0));
    // Counted even when a label is missing, to keep names and places in step.
    ++i;
  }
  Pic_Info->update();
}

}  // namespace zaltro

namespace zaltro {

namespace {
// The list's width from which size and type stand beside the name.
constexpr int ColumnsFrom = 200;
}  // namespace

// Sets up the header once the list and model exist. The name column takes what width the others
// leave; size and type get fixed widths measured from the list's font.
void MainWindow::BuildColumns() {
  QHeaderView* header = lst_hog->header();
  header->setObjectName("hdr_hog");
  header->setStretchLastSection(false);
  header->setSectionResizeMode(EntryListModel::NameColumn, QHeaderView::Stretch);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setSortIndicatorClearable(true);  // a third click: the archive's order again
  header->setSortIndicator(-1, Qt::AscendingOrder);
  const QFontMetrics metrics(lst_hog->font());
  const int arrow = 24;  // the sort indicator's room
  // Wide enough for ten digits or for the title with its arrow, whichever is wider, plus 8 pixels
  // of padding.
  lst_hog->setColumnWidth(EntryListModel::SizeColumn,
                          std::max(metrics.horizontalAdvance(QStringLiteral("0000000000")),
                                   metrics.horizontalAdvance(QStringLiteral("Size")) + arrow) + 8);
  lst_hog->setColumnWidth(EntryListModel::TypeColumn,
                          metrics.horizontalAdvance(QStringLiteral("Type")) + arrow + 8);
  header->setToolTip(QStringLiteral("Click a column to order the view by it (the archive keeps "
                                    "its order; Sort Files reorders the archive)"));
  // Connected after the indicator was set to -1 above, so building the header does not set off a
  // reordering.
  connect(header, &QHeaderView::sortIndicatorChanged, this, &MainWindow::OrderView);
  ShowColumns();
}

// Called while the window is built as well as after a reordering, so the list may not exist yet.
void MainWindow::ShowColumns() {
  if (!lst_hog) return;
  const bool wide = lst_hog->width() >= ColumnsFrom;
  const bool ordered = model_->Order() != ViewOrder::Archive;
  const int orderedColumn = lst_hog->header()->sortIndicatorSection();
  // A narrow list still shows the column it is ordered by. At 150 pixels and ordered by size, name
  // and size are visible and type is hidden.
  for (const int column : {EntryListModel::SizeColumn, EntryListModel::TypeColumn})
    lst_hog->setColumnHidden(column, !wide && !(ordered && column == orderedColumn));
  // The header stays visible in a narrow list while an order is on, since clicking it is how that
  // order is cleared.
  lst_hog->header()->setVisible(wide || ordered);
}

void MainWindow::BuildEntryMenu() {
  lst_hog->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(lst_hog, &QWidget::customContextMenuRequested, this, &MainWindow::ShowEntryMenu);
  // Limited to the list, so Ctrl+C in the filter box still copies the text selected there.
  auto* copy = new QShortcut(QKeySequence::Copy, lst_hog, nullptr, nullptr, Qt::WidgetShortcut);
  copy->setObjectName("key_copy_names");
  connect(copy, &QShortcut::activated, this, &MainWindow::CopyNames);
  auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), lst_hog, nullptr, nullptr,
                                Qt::WidgetShortcut);
  connect(menuKey, &QShortcut::activated, this, [this] {
    const QModelIndex current = lst_hog->currentIndex();
    // visualRect gives viewport coordinates, the same that ShowEntryMenu expects and that a right
    // click sends. Without a current row the menu opens near the top left corner.
    ShowEntryMenu(current.isValid() ? lst_hog->visualRect(current).center() : QPoint(4, 4));
  });
}

void MainWindow::ShowEntryMenu(const QPoint& at) {
  // A right click on a row that is not selected takes that row, as file managers do.
  const QModelIndex clicked = lst_hog->indexAt(at);
  // A click inside the selection leaves it whole, so the commands act on all of its rows; so does
  // a click on empty space.
  if (clicked.isValid() && !lst_hog->selectionModel()->isSelected(clicked))
    lst_hog->selectionModel()->setCurrentIndex(
        clicked, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  const std::vector<int> selected = SelectedIndexes();
  const bool one = SelectedIndex() >= 0 && selected.size() == 1;
  bool anyTxb = false;
  for (const int entry : selected)
    anyTxb |= EntryKindOf(state_.Entries[static_cast<size_t>(entry)].Listed) == EntryKind::EncodedText;

  QMenu menu(this);
  menu.setObjectName("Mnu_Entries");
  // Menu commands click the window's own buttons, so both run the same code. The button is looked
  // up by name when the command is chosen; a missing or disabled one does nothing.
  auto press = [this](const char* button) {
    return [this, button] {
      if (auto* b = findChild<QPushButton*>(QLatin1String(button))) b->click();
    };
  };
  // Adds one command. The menu lives on the stack, and its handlers run before exec returns, so
  // references to local variables stay valid.
  auto item = [&](const QString& caption, const QKeySequence& keys, bool enabled, auto done) {
    QAction* action = menu.addAction(caption, this, done);
    action->setShortcut(keys);  // shown beside the caption; the window's own keys do the work
    action->setEnabled(enabled);
    return action;
  };
  const bool any = !selected.empty();
  item(QStringLiteral("&View"), QKeySequence(Qt::Key_Return), one, press("Btn_View"));
  item(QStringLiteral("&Extract..."), QKeySequence(Qt::CTRL | Qt::Key_E), any, press("Btn_Extract"));
  item(QStringLiteral("&Rename..."), QKeySequence(Qt::Key_F2), one, press("Btn_Rename"));
  item(QStringLiteral("&Delete"), QKeySequence(Qt::Key_Delete), any, press("Btn_Remove"));
  // Offered when at least one selected entry is an encoded text, even if the others are not.
  if (anyTxb)
    item(QStringLiteral("Export to &Txt..."), QKeySequence(), true, press("Btn_ExportTxt"));
  item(QStringLiteral("&Copy Name"), QKeySequence::Copy, any, [this] { CopyNames(); });
  menu.addSeparator();
  item(QStringLiteral("&Add File..."), QKeySequence(Qt::CTRL | Qt::Key_D), true, press("Btn_Add"));
  item(QStringLiteral("Add &Several Files..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), true,
       [this] { AddSeveralFiles(); });
  menu.addSeparator();
  // What the game will refuse or misread, as zaltro-cli check reports it.
  item(QStringLiteral("Chec&k Archive"), QKeySequence(), true,
       [this] { CheckSavedArchive(state_, *this); });
  // How to get files out without a command.
  menu.addSeparator();
  // A disabled action serves as a line of advice that cannot be chosen.
  menu.addAction(QStringLiteral("Drag entries to a file manager to copy them out"))->setEnabled(false);
  menu.exec(lst_hog->viewport()->mapToGlobal(at));
}

// One name a line, without a line break after the last. With nothing selected the clipboard keeps
// what it holds.
void MainWindow::CopyNames() {
  QStringList names;
  for (const int entry : SelectedIndexes())
    names << Latin1(state_.Entries[static_cast<size_t>(entry)].Listed);
  if (!names.isEmpty()) QGuiApplication::clipboard()->setText(names.join(QLatin1Char('\n')));
}

}  // namespace zaltro
