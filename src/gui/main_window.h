// MainWindow, the editor's working window: the open archive's entry list, its name, count
// and sizes, and one button per command. It is also the Qt side of the seam: real
// message boxes, the common file dialog, the program's own windows, the busy pointer and
// the list's selection. Every rule lives in core functions; the handlers only forward.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QPointer>
#include <QTreeView>
#include <QWidget>

#include "app/drag_out.h"
#include "app/app_state.h"
#include "platform/settings.h"
#include "app/ui.h"
#include "app/undo_history.h"
#include "archive/entry_filter.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;

namespace zaltro {

class GrowLayout;
struct StartupSteps;

// The entry list's rows and columns (name, size, type): row i is element i of Entries,
// the name shown as Latin-1 so that every byte of it appears as one character. While a
// filter is on, the rows are the entries whose names contain its text; while the view is
// ordered by a column, the rows take that order (the archive keeps its own). EntryOf and
// RowOf translate.
class EntryListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { NameColumn, SizeColumn, TypeColumn, ColumnCount };

  explicit EntryListModel(const AppState& state, QObject* parent = nullptr)
      : QAbstractTableModel(parent), state_(state) {}
  // The name column unless told: the list's rows are addressed by their row.
  QModelIndex index(int row, int column = NameColumn,
                    const QModelIndex& parent = QModelIndex()) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // The table changed in any way: the view asks again.
  void Reset();

  // needle: Latin-1 bytes; "" shows every entry.
  // matchNothing: a text no name can hold (a character outside Latin-1).
  void SetFilter(const std::string& needle, bool matchNothing = false);
  bool Filtered() const { return !filter_.empty() || matchNothing_; }
  // The view's order: column -1 (or ViewOrder::Archive) is the archive's own.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  ViewOrder Order() const { return order_; }
  bool Descending() const { return descending_; }
  int EntryOf(int row) const;  // -1 for no row
  int RowOf(int entry) const;  // -1 when the entry is not shown

  // Dragging rows out: the files that will stand for them (planned by PlanDrag), written
  // by WriteDrag when the target asks for them.
  std::function<DragFiles(const std::vector<int>&)> PlanDrag;
  std::function<std::vector<std::string>(const DragFiles&)> WriteDrag;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
  // Whether mime is the data of a drag of this list's entries.
  static bool EntryDrag(const QMimeData* mime);

 private:
  void Rebuild();  // shown_ and rowOf_ from the filter and the order
  int Rows() const;

  const AppState& state_;
  std::string filter_;
  bool matchNothing_ = false;
  ViewOrder order_ = ViewOrder::Archive;
  bool descending_ = false;
  std::vector<int> shown_;  // the shown entries in row order while filtered or ordered
  std::vector<int> rowOf_;  // each entry's row (-1: not shown) while ordered
};

// The entry list's view: rows of the model's columns, dragged out as files. A drag that
// ends without a drop tells DragEnded the folder of its files.
class EntryListView : public QTreeView {
 public:
  using QTreeView::QTreeView;
  std::function<void(const std::string&)> DragEnded;

 protected:
  void startDrag(Qt::DropActions supported) override;
};

class MainWindow : public QWidget, public Ui {
  Q_OBJECT

 public:
  MainWindow(AppState& state, std::string programDir, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Form_Load: caption, then the start-up sequence with args (the command line after Qt
  // took its options). False when the program is to end at once.
  bool Form_Load(const std::vector<std::string>& args);
  bool Form_Load(const std::vector<std::string>& args, const StartupSteps& steps);

  AppState& State() { return state_; }
  // The start-up splash, while it is up: what start-up asks is asked over it (as its child)
  // until this window is shown, so no question waits hidden behind it.
  void SetStartupSplash(QWidget* splash) { splash_ = splash; }
  // The window a box or dialog raised now belongs to: the modal window that is up (the
  // mission editor, the secret level editor, ...), else this window, or the splash while
  // this one is not shown yet.
  QWidget* DialogParent() const;
  // Before a question during long work: a progress window not yet shown is put away (the
  // next step makes it anew), since its clock would count the wait for the answer and
  // show it over the question; one that shows is the question's parent (DialogParent).
  void HoldProgressForQuestion();
  // DialogParent for a box or dialog about to show: during start-up the window comes up
  // first, so the box is centred over it.
  QWidget* QuestionParent();
  bool Tiled() const;
  EntryListModel* Model() const { return model_; }

  // Ui
  int AskChoice(const std::string& text, const std::string& title,
                const std::vector<std::string>& buttons) override;
  std::optional<std::string> CommonDialog(const CommonDialogRequest& request) override;
  FileWindowAnswer ShowFileWindow(const FileWindowRequest& request) override;
  std::string ShowInputWindow(const std::string& prompt, const std::string& title,
                              const std::string& defaultAnswer) override;
  std::string ShowSortWindow() override;
  int ShowVersionWindow() override;
  void SetBusy(bool busy) override;
  int SelectedIndex() override;
  void SelectIndex(int row) override;
  void TableChanged() override;
  void MissionChanged() override;
  void Repaint() override;
  std::vector<int> SelectedIndexes() override;
  std::optional<std::string> AskFolder(const std::string& title,
                                       const std::string& initialDir) override;
  OverwriteAnswer AskOverwrite(const std::string& text, const std::string& title) override;
  std::vector<std::string> AskOpenFiles(const std::string& title,
                                        const std::string& initialDir) override;
  bool Progress(const std::string& title, int64_t item, int64_t items, int64_t bytes,
                int64_t totalBytes) override;
  void ProgressDone() override;

  // How Qt's file dialog filter list reads "Desc (*.a)|*.A|All (*.*)|*.*".
  static QStringList DialogFilters(const std::string& filter);

  // Form_Unload: settings and scratch files; then the program ends.
  void Form_Unload();

 protected:
  int ShowMessage(const std::string& text, int flags, const std::string& title) override;

  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Build();
  QPushButton* Button(const char* name, const char* caption, int left, int top, int width = 1335,
                      int height = 315);
  QLabel* Label(QWidget* parent, const char* name, const char* caption, int left, int top,
                int width, int height = 195);
  QWidget* Shape(const char* name, int left, int top, int width, int height);
  void ApplyPreferences(const Preferences& prefs);
  // Files dropped on the window or the list, handled once the drop event has returned.
  void DropLater(const std::vector<std::string>& files);
  bool OwnDrag(const QDropEvent* event) const;
  void ShowLabels();
  void ShowCaption();
  void Grow();  // the rules by which the controls follow a window made larger
  void BuildFilter();
  void FilterChanged(const QString& text);
  // The list's columns: size and type beside the name once the list has room for them;
  // the header, with the order it shows, whenever the view is not in the archive's order.
  void BuildColumns();
  void ShowColumns();
  // column -1: the archive's own order.
  void OrderView(int column, Qt::SortOrder order);
  // After the rows changed their order or number: the entries selected before that are
  // still shown are selected again, current the current one.
  void KeepSelection(const std::vector<int>& selected, int current);
  // The entries' context menu: the commands on the selected rows.
  void BuildEntryMenu();
  void ShowEntryMenu(const QPoint& at);
  void CopyNames();
  // Tooltips with each button's keys, accessible names for what shows no caption of its own.
  void BuildTips();
  void ShowEntryCount();
  // Undo: the steps a command leaves, and the window's Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y.
  void BuildUndo();
  // The look inside: the "View File" button under the list, Enter and a double click.
  void BuildView();
  void Btn_View_Click();
  // Recent archives: a short list on "Open Hog"'s context menu (and Ctrl+R).
  void BuildRecent();
  void NoteRecent();  // the archive shown now, when it is a file, goes first
  void BuildDragOut();
  // Several files at once: "Add File"'s context menu and Ctrl+Shift+D.
  void BuildAddFiles();
 public:
  void AddSeveralFiles();
 private:
 public:
  void ShowRecentMenu();
  const DragOut& DragFolders() const { return dragOut_; }
  const std::vector<std::string>& RecentArchives() const { return recent_; }
 private:
  void RecordChange();    // after a command that may have changed the table
  void AfterOpen();       // after New and Open: a table read anew starts a new history
  void ResetHistory();    // the history of a table read anew, beside the list's layout
  void AfterSave();       // after Save and Save As: the saved point
  void RememberArchive();
 public:
  bool Undo();
  bool Redo();
  const UndoHistory& History() const { return undo_; }
 private:

  // Event handlers, named after their control.
  void Btn_NEw_Click();
  void Btn_Open_Click();
  void Btn_Save_Click();
  void Btn_SaveAs_Click();
  void Btn_Exit_Click();
  void Btn_About_Click();
  void Btn_Add_Click();
  void Btn_Extract_Click();
  void Btn_Remove_Click();
  void Btn_Rename_Click();
  void btn_sort_Click();
  void Btn_EditMission_Click();
  void Btn_ImportTxt_Click();
  void Btn_ExportTxt_Click();
  void Btn_TxtToTxb_Click();
  void Btn_TxbToTxt_Click();
  void chk_tiled_Click();
  void lst_hog_Click();

  // Where a dialog starts when its command names no folder: the session's current folder.
  std::string WorkingFolder() const;

  AppState& state_;
  std::string programDir_;
  std::string settingsFile_;
  Preferences prefs_;
  EntryListModel* model_ = nullptr;
  int busyDepth_ = 0;
  std::string lastDialogFile_;  // CMDialog keeps its last file name
  bool unloaded_ = false;
  QPointer<QWidget> about_;  // the about window while it is shown
  QPointer<QWidget> splash_;  // the start-up splash while it is up
  std::unique_ptr<GrowLayout> layout_;
  bool captionShowsArchive_ = false;
  bool startingUp_ = false;  // within Form_Load's start-up sequence  // from Form_Load on, the title names the archive
  UndoHistory undo_;
  std::vector<std::string> recent_;
  DragOut dragOut_;
  QPointer<QProgressDialog> progress_;  // shown by a long command after about a second
  std::string undoPath_;  // the archive the history belongs to, as it was last read
  FileStamp undoStamp_;

  QWidget* Pic_Status = nullptr;
  QLabel* Lbl_HogName = nullptr;
  EntryListView* lst_hog = nullptr;
  QWidget* Shp_Edit = nullptr;
  QWidget* Shp_Mission = nullptr;
  QWidget* Shp_File = nullptr;
  QWidget* Shp_txb = nullptr;
  QWidget* shp_externTxb = nullptr;
  QLabel* Lbl_MsnExist = nullptr;
  QPushButton* Btn_Exit = nullptr;
  QCheckBox* chk_tiled = nullptr;
  QWidget* Pic_Info = nullptr;
  QLabel* Lbl_NumFiles = nullptr;
  QLabel* Lbl_HogSize = nullptr;
  QLabel* Lbl_FileSize = nullptr;
  QLineEdit* txt_filter = nullptr;
  std::vector<QRect> countDesign_;
  int selectedCount_ = 0;  // the rows selected, as "Number of files" last showed them  // Lbl_NumFiles and the labels right of it, as designed
};

}  // namespace zaltro
