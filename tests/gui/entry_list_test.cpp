// The entry list as a desktop user meets it: its columns and the view's order by a header
// click (the archive keeps its own), the context menu on entries, "N selected", the long
// path shortened in the middle, drags that start and end in the editor, and a dark theme.
#include <algorithm>

#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeView>
#include <QUrl>

#include "editor_driving.h"
#include "gui/dialog_look.h"
#include "gui/mission_window.h"
#include "gui/viewer_window.h"

namespace zaltro {
namespace {

using gui_test::EditorOnHome;
using gui_test::Script;
namespace fs = std::filesystem;

// The window made wide enough for the columns.
void Widen(EditorOnHome& e) {
  e.window.resize(900, e.window.height());
  QCoreApplication::processEvents();
}

QStringList Column(EditorOnHome& e, int column) {
  QStringList cells;
  for (int row = 0; row < e.window.Model()->rowCount(); ++row)
    cells << e.window.Model()->data(e.window.Model()->index(row, column), Qt::DisplayRole).toString();
  return cells;
}

void ClickHeader(EditorOnHome& e, int section) {
  QHeaderView* header = e.List()->header();
  const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                  header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

ViewerWindow* ShownViewer() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* v = qobject_cast<ViewerWindow*>(w); v && v->isVisible()) return v;
  return nullptr;
}

std::set<std::string> DragFoldersIn(const fs::path& dir) {
  std::set<std::string> found;
  for (const auto& item : fs::directory_iterator(dir))
    if (item.path().filename().string().rfind("zaltro-drag-", 0) == 0) found.insert(item.path().string());
  return found;
}

TEST(EntryList, ColumnsShowOnceTheListHasRoomAndAHeaderClickOrdersTheViewOnly) {
  EditorOnHome e;
  const std::string hog = e.Open("cols.hog", {{"b.rdl", "22"}, {"A.txb", "1"}, {"c.pcx", "333"},
                                              {"noext", ""}});
  QTreeView* list = e.List();
  // At the first size the list is the plain list it always was.
  EXPECT_TRUE(list->header()->isHidden());
  EXPECT_TRUE(list->isColumnHidden(EntryListModel::SizeColumn));
  EXPECT_TRUE(list->isColumnHidden(EntryListModel::TypeColumn));
  Widen(e);
  EXPECT_FALSE(list->header()->isHidden());
  EXPECT_FALSE(list->isColumnHidden(EntryListModel::SizeColumn));
  EXPECT_FALSE(list->isColumnHidden(EntryListModel::TypeColumn));
  EXPECT_EQ(Column(e, EntryListModel::SizeColumn), (QStringList{"2", "1", "3", "0"}));
  EXPECT_EQ(Column(e, EntryListModel::TypeColumn), (QStringList{"RDL", "TXB", "PCX", ""}));

  e.ClickRow(2);  // c.pcx stays selected whatever the order
  struct Step {
    int section;
    QStringList names;
    Qt::SortOrder order;
    int indicator;  // the section the header marks, -1 for none
  };
  const Step steps[] = {
      {EntryListModel::SizeColumn, {"noext", "A.txb", "b.rdl", "c.pcx"}, Qt::AscendingOrder, 1},
      {EntryListModel::SizeColumn, {"c.pcx", "b.rdl", "A.txb", "noext"}, Qt::DescendingOrder, 1},
      // A third click: the archive's own order again.
      {EntryListModel::SizeColumn, {"b.rdl", "A.txb", "c.pcx", "noext"}, Qt::AscendingOrder, -1},
      {EntryListModel::NameColumn, {"A.txb", "b.rdl", "c.pcx", "noext"}, Qt::AscendingOrder, 0},
      {EntryListModel::TypeColumn, {"noext", "c.pcx", "b.rdl", "A.txb"}, Qt::AscendingOrder, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.section);
    ClickHeader(e, s.section);
    EXPECT_EQ(e.Rows(), s.names);
    EXPECT_EQ(list->header()->sortIndicatorSection(), s.indicator);
    if (s.indicator >= 0) {
      EXPECT_EQ(list->header()->sortIndicatorOrder(), s.order);
    }
    ASSERT_EQ(e.window.SelectedIndexes(), std::vector<int>{2});
    EXPECT_EQ(e.Row(list->currentIndex().row()), "c.pcx");
    // The archive is as it was: nothing to save, nothing to undo.
    EXPECT_FALSE(e.state.HogChanged);
    EXPECT_FALSE(e.window.History().CanUndo());
    EXPECT_EQ(e.state.Entries[0].Listed, "b.rdl");
  }
  // The filter works within the order.
  e.Get<QLineEdit>("txt_filter")->setText("x");
  EXPECT_EQ(e.Rows(), (QStringList{"noext", "c.pcx", "A.txb"}));
  e.Get<QLineEdit>("txt_filter")->clear();

  // Made narrow again while ordered by type: the header stays, with the column it orders
  // by, so the view still says which order it shows.
  e.window.resize(e.window.minimumSize());
  QCoreApplication::processEvents();
  EXPECT_FALSE(list->header()->isHidden());
  EXPECT_FALSE(list->isColumnHidden(EntryListModel::TypeColumn));
  EXPECT_TRUE(list->isColumnHidden(EntryListModel::SizeColumn));

  // Sort Files reorders the archive itself, and the view shows the archive's order again.
  {
    Script script;
    script.Then([](QWidget* sort) { sort->findChild<QPushButton*>("btn_ByName")->click(); });
    e.Click("btn_sort");
  }
  EXPECT_EQ(list->header()->sortIndicatorSection(), -1);
  EXPECT_EQ(e.window.Model()->Order(), ViewOrder::Archive);
  EXPECT_TRUE(list->header()->isHidden());
  std::vector<std::string> archive;
  for (const HogEntry& entry : e.state.Entries) archive.push_back(entry.Listed);
  EXPECT_EQ(e.Rows().size(), static_cast<qsizetype>(archive.size()));
  for (size_t i = 0; i < archive.size(); ++i)
    EXPECT_EQ(e.Row(static_cast<int>(i)).toStdString(), archive[i]);
}

TEST(EntryList, SeveralSelectedRowsAreCountedBesideTheNumberOfFiles) {
  EditorOnHome e;
  e.Open("sel.hog", {{"a.rdl", "1"}, {"b.rdl", "2"}, {"c.rdl", "3"}});
  auto* count = e.Get<QLabel>("Lbl_NumFiles");
  EXPECT_EQ(count->text(), "3");
  e.ClickRow(0);
  EXPECT_EQ(count->text(), "3");  // one row: its size says enough
  e.ClickRow(2, Qt::ShiftModifier);
  EXPECT_EQ(count->text(), "3, 3 selected");
  EXPECT_GE(count->width(), count->fontMetrics().horizontalAdvance(count->text()));
  e.ClickRow(1, Qt::ControlModifier);
  EXPECT_EQ(count->text(), "3, 2 selected");
  e.Get<QLineEdit>("txt_filter")->setText("a");
  EXPECT_EQ(count->text(), "1 of 3");  // only a.rdl is shown, and selected
  e.Get<QLineEdit>("txt_filter")->clear();
  e.ClickRow(1);
  EXPECT_EQ(count->text(), "3");
}

TEST(EntryList, TheLongArchivePathIsShortenedInTheMiddle) {
  EditorOnHome e;
  const std::string deep = e.data + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
  fs::create_directories(deep);
  const std::string hog = deep + "/MYLEVELS.HOG";
  test::WriteFile(hog, test::MakeHog({{"a.rdl", "1"}}));
  {
    Script script;
    script.Message(QMessageBox::Ok);  // no mission file
    ASSERT_TRUE(e.Load({hog}));
  }
  e.window.show();
  auto* name = e.window.findChild<ElidedLabel*>("Lbl_HogName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text().toStdString(), hog);
  const QString shown = name->ShownText();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("MYLEVELS.HOG"))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(QString::fromStdString(hog.substr(0, 5)))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QChar(0x2026)));
  EXPECT_LE(name->fontMetrics().horizontalAdvance(shown), name->width());
}

// The menu the test opens: each action's caption (without "&") and whether it is enabled.
struct MenuSeen {
  QStringList captions;
  QStringList enabled;
  QString triggered;
};

MenuSeen OpenEntryMenu(EditorOnHome& e, int row, const QString& choose = {}) {
  MenuSeen seen;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      QString caption = a->text().remove(QLatin1Char('&'));
      seen.captions << caption;
      if (a->isEnabled()) seen.enabled << caption;
    }
    QAction* chosen = nullptr;
    for (QAction* a : menu->actions())
      if (a->text().remove(QLatin1Char('&')) == choose) chosen = a;
    if (!chosen) {
      menu->close();
      return;
    }
    seen.triggered = choose;
    chosen->trigger();
    menu->close();
  });
  QTreeView* list = e.List();
  const QPoint at = list->visualRect(e.window.Model()->index(row)).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &event);
  QCoreApplication::processEvents();
  return seen;
}

TEST(EntryList, TheContextMenuOffersTheCommandsOnTheRowsItWasOpenedOn) {
  EditorOnHome e;
  e.Open("menu.hog", {{"a.rdl", "1"}, {"BRIEF.TXB", "\xFB\xB0"}, {"c.rdl", "3"}});
  // Opened on a row that is not selected: that row is taken.
  const MenuSeen one = OpenEntryMenu(e, 0);
  EXPECT_EQ(one.captions, (QStringList{"View", "Extract...", "Rename...", "Delete", "Copy Name",
                                       "Add File...", "Add Several Files...", "Check Archive",
                                       "Drag entries to a file manager to copy them out"}));
  EXPECT_EQ(one.enabled, (QStringList{"View", "Extract...", "Rename...", "Delete", "Copy Name",
                                      "Add File...", "Add Several Files...", "Check Archive"}));
  EXPECT_EQ(e.window.SelectedIndexes(), std::vector<int>{0});

  // Export to Txt where a TXB is among the rows; several rows: no View, no Rename.
  e.ClickRow(1);
  e.ClickRow(2, Qt::ShiftModifier);
  const MenuSeen two = OpenEntryMenu(e, 2, QStringLiteral("Copy Name"));
  EXPECT_TRUE(two.captions.contains("Export to Txt..."));
  EXPECT_FALSE(two.enabled.contains("View"));
  EXPECT_FALSE(two.enabled.contains("Rename..."));
  EXPECT_EQ(e.window.SelectedIndexes(), (std::vector<int>{1, 2}));
  QCoreApplication::processEvents();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "BRIEF.TXB\nc.rdl");

  // Check Archive shows what zaltro-cli check would say of the archive as saved.
  {
    Script script;
    script.Message(QMessageBox::Ok);
    OpenEntryMenu(e, 2, QStringLiteral("Check Archive"));  // on a selected row: the selection stays
    QCoreApplication::processEvents();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].title, "Check");
  }

  // Delete from the menu asks as the button does, and is a step to undo.
  {
    Script script;
    script.Message(QMessageBox::Yes);
    OpenEntryMenu(e, 2, QStringLiteral("Delete"));
    QCoreApplication::processEvents();
    EXPECT_EQ(script.messages.size(), 1u);
  }
  EXPECT_EQ(e.Rows(), (QStringList{"a.rdl"}));
  EXPECT_TRUE(e.window.History().CanUndo());
}

TEST(EntryList, ButtonsTellTheirKeysAndControlsHaveNames) {
  EditorOnHome e;
  e.Open("tips.hog", {{"a.rdl", "1"}});
  EXPECT_TRUE(e.Get<QPushButton>("Btn_Add")->toolTip().contains("Add Several Files (Ctrl+Shift+D)"));
  EXPECT_TRUE(e.Get<QPushButton>("Btn_Open")->toolTip().contains("recent archives (Ctrl+R)"));
  EXPECT_TRUE(e.Get<QPushButton>("Btn_Extract")->toolTip().contains("drag them"));
  for (QPushButton* b : e.window.findChildren<QPushButton*>())
    EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
  for (const char* name : {"lst_hog", "txt_filter", "Lbl_HogName", "Lbl_NumFiles", "Lbl_HogSize",
                           "Lbl_FileSize", "Lbl_MsnExist"})
    EXPECT_FALSE(e.Get(name)->accessibleName().isEmpty()) << name;
  // Tab goes from the filter through the list and the buttons as the window reads.
  QApplication::setActiveWindow(&e.window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&e.window));
  e.Get<QLineEdit>("txt_filter")->setFocus();
  QStringList visited;
  for (int i = 0; i < 6; ++i) {
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    visited << QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(visited, (QStringList{"txt_filter", "lst_hog", "Btn_View", "Btn_Extract", "Btn_Add",
                                  "Btn_Remove"}));
}

// A drag of the list's own entries dropped back on the list or on the window changes
// nothing, and does not even make the drag's files: the data is never asked for.
TEST(EntryList, ADragOfItsOwnEntriesDroppedOnTheEditorChangesNothing) {
  EditorOnHome e;
  e.Open("drag.hog", {{"a.rdl", "AAAA"}, {"b.rdl", "BB"}});
  e.ClickRow(0);
  std::unique_ptr<QMimeData> mime(e.window.Model()->mimeData({e.window.Model()->index(0)}));
  ASSERT_NE(mime, nullptr);
  ASSERT_EQ(e.window.DragFolders().Folders().size(), 1u);
  const fs::path folder = e.window.DragFolders().Folders()[0];
  EXPECT_TRUE(test::FilesIn(folder).empty());  // planned, not written
  EXPECT_TRUE(mime->hasUrls());
  EXPECT_TRUE(test::FilesIn(folder).empty());

  QTreeView* list = e.List();
  for (QWidget* target : {list->viewport(), static_cast<QWidget*>(&e.window)}) {
    SCOPED_TRACE(target->objectName().toStdString());
    const QPoint at = target == list->viewport() ? list->visualRect(e.window.Model()->index(1)).center()
                                                 : QPoint(e.window.width() - 5, e.window.height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    EXPECT_FALSE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    EXPECT_FALSE(drop.isAccepted());
    QCoreApplication::processEvents();
    EXPECT_EQ(e.Rows(), (QStringList{"a.rdl", "b.rdl"}));
    EXPECT_FALSE(e.state.HogChanged);
    EXPECT_FALSE(e.window.History().CanUndo());
    EXPECT_FALSE(e.window.windowTitle().contains('*'));
    EXPECT_TRUE(test::FilesIn(folder).empty());
  }
  // The target asks: the file is written then, once.
  const QList<QUrl> urls = mime->urls();
  ASSERT_EQ(urls.size(), 1);
  EXPECT_EQ(test::ReadFile(urls[0].toLocalFile().toStdString()), "AAAA");
  EXPECT_EQ(mime->urls(), urls);
}

// A drag that ends without a drop (here: the offscreen platform drops nothing) takes its
// folder with it, made or not; other files in the temporary folder stay.
TEST(EntryList, ADragThatEndsWithoutADropLeavesNoFile) {
  EditorOnHome e;
  e.Open("gone.hog", {{"a.rdl", "AAAA"}, {"b.rdl", "BB"}});
  const fs::path tmp = std::getenv("TMPDIR");
  test::WriteFile(tmp / "someone else's.txt", "stays");
  const std::set<std::string> before = DragFoldersIn(tmp);
  e.ClickRow(0);
  e.ClickRow(1, Qt::ShiftModifier);
  QTreeView* list = e.List();
  const QPoint from = list->visualRect(e.window.Model()->index(0)).center();
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(list->viewport(), from + QPoint(QApplication::startDragDistance() + 5, 2));
  QTest::mouseMove(list->viewport(), from + QPoint(2 * QApplication::startDragDistance() + 10, 4));
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, from + QPoint(30, 4));
  QCoreApplication::processEvents();
  EXPECT_TRUE(e.window.DragFolders().Folders().empty());
  EXPECT_EQ(DragFoldersIn(tmp), before);
  EXPECT_EQ(test::ReadFile(tmp / "someone else's.txt"), "stays");
  EXPECT_EQ(e.Rows(), (QStringList{"a.rdl", "b.rdl"}));
  EXPECT_FALSE(e.state.HogChanged);
}

// In a dark theme the original look keeps its own colours: the list's names and the
// captions stay dark on light, never the theme's light text on a white ground.
TEST(EntryList, ADarkThemeLeavesTheWindowsReadable) {
  const QPalette saved = QApplication::palette();
  QPalette dark = saved;
  for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
    dark.setColor(role, QColor(40, 40, 40));
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    dark.setColor(role, QColor(230, 230, 230));
  QApplication::setPalette(dark);
  {
    EditorOnHome e;
    e.Open("dark.hog", {{"LEVELNAME.RDL", "1"}});
    for (QWidget* w : {static_cast<QWidget*>(e.List()), e.Get("Lbl_NumFiles"), e.Get("Btn_Add"),
                       e.Get("chk_tiled"), e.Get("Label2")}) {
      SCOPED_TRACE(w->objectName().toStdString());
      const QPalette p = w->palette();
      const auto ground = w == e.List() ? QPalette::Base
                          : qobject_cast<QPushButton*>(w) ? QPalette::Button
                                                          : QPalette::Window;
      const auto text = w == e.List() ? QPalette::Text
                        : qobject_cast<QPushButton*>(w) ? QPalette::ButtonText
                                                        : QPalette::WindowText;
      EXPECT_GT(p.color(ground).lightness() - p.color(text).lightness(), 120);
    }
    // What is drawn: the name's row holds dark pixels on the white ground.
    const QImage shot = e.List()->viewport()->grab().toImage();
    const QRect row = e.List()->visualRect(e.window.Model()->index(0));
    int darkPixels = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
      for (int x = row.left(); x < std::min(row.right(), shot.width()); ++x)
        if (QColor(shot.pixel(x, y)).lightness() < 100) ++darkPixels;
    EXPECT_GT(darkPixels, 20);
    EXPECT_EQ(QColor(shot.pixel(row.right() - 1, row.bottom())).rgb(), QColor(Qt::white).rgb());

    // The mission editor's file fields keep the original look too, disabled or not.
    {
      MissionWindow mission(nullptr, e.state, e.window, true);
      mission.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&mission));
      for (const char* name : {"Txt_Briefing", "Txt_Ending"}) {
        auto* field = mission.findChild<QLabel*>(name);
        ASSERT_NE(field, nullptr);
        const QImage look = field->grab().toImage();
        EXPECT_EQ(QColor(look.pixel(look.width() - 3, 3)).rgb(), QColor(192, 192, 192).rgb()) << name;
        int darkText = 0;
        for (int y = 0; y < look.height(); ++y)
          for (int x = 0; x < look.width(); ++x)
            if (QColor(look.pixel(x, y)).lightness() < 150) ++darkText;
        EXPECT_GT(darkText, 10) << name;  // "No briefing" in dark grey on the grey
      }
    }

    // The viewer follows the theme, ground and text together.
    e.ClickRow(0);
    QTest::keyClick(e.List(), Qt::Key_Return);
    ViewerWindow* viewer = ShownViewer();
    ASSERT_NE(viewer, nullptr);
    const QPalette p = viewer->palette();
    EXPECT_GT(p.color(QPalette::Text).lightness() - p.color(QPalette::Base).lightness(), 120);
    viewer->close();
  }
  QApplication::setPalette(saved);
}

// The viewer starts with the keys in its content: Down scrolls the text instead of
// switching "View as"; Ctrl+End and Ctrl+Home go to the text's ends.
TEST(EntryList, TheViewerStartsInItsContent) {
  EditorOnHome e;
  std::string lines;
  for (int i = 0; i < 400; ++i) lines += "line " + std::to_string(i) + "\r\n";
  e.Open("view.hog", {{"LONG.TXT", lines}});
  e.ClickRow(0);
  QTest::keyClick(e.List(), Qt::Key_Return);
  ViewerWindow* viewer = ShownViewer();
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
  auto* text = viewer->findChild<QPlainTextEdit*>("Txt_View");
  EXPECT_EQ(viewer->focusWidget(), text);
  QTest::keyClick(viewer->focusWidget(), Qt::Key_Down);
  EXPECT_EQ(viewer->Kind(), ViewKind::Text);
  QScrollBar* bar = text->verticalScrollBar();
  QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_GT(bar->maximum(), 0);
  QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(bar->value(), 0);
  viewer->close();
}

}  // namespace
}  // namespace zaltro
