// The filter box above the entry list: Ctrl+F, the rows it leaves, "N of M", and the
// commands acting on the rows shown and selected.
#include <QLabel>
#include <QLineEdit>

#include "dialog_driving.h"
#include "editor_driving.h"

namespace zaltro {
namespace {

using gui_test::EditorOnHome;
using gui_test::Screenshot;
using gui_test::Script;
using test::FilesIn;
using test::ReadFile;
namespace fs = std::filesystem;

struct Filtered : EditorOnHome {
  Filtered() {
    Open("f.hog", {{"brief.txb", "1"}, {"LEVEL1.RDL", "22"}, {"level2.rdl", "333"},
                   {"ending.TXB", "4444"}, {"caf\xE9.pcx", "55555"}});
  }
  QLineEdit* Box() { return Get<QLineEdit>("txt_filter"); }
  QString Count() { return Get<QLabel>("Lbl_NumFiles")->text(); }
  void Type(const QString& text) {
    QTest::keyClick(List(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(Box()->hasFocus());
    QTest::keyClicks(Box(), text);
  }
};

TEST(MainWindowFilter, CtrlFTypesATextAndTheListShowsTheNamesHoldingIt) {
  Filtered e;
  EXPECT_EQ(e.Box()->geometry(), QRect(20, 29, 101, 17));  // above the list, as wide
  e.Type("LEV");
  EXPECT_EQ(e.Rows(), (QStringList{"LEVEL1.RDL", "level2.rdl"}));
  EXPECT_EQ(e.Count(), "2 of 5");
  QTest::keyClick(e.Box(), Qt::Key_Backspace);
  QTest::keyClick(e.Box(), Qt::Key_Backspace);
  QTest::keyClick(e.Box(), Qt::Key_Backspace);
  EXPECT_EQ(e.Rows().size(), 5);
  EXPECT_EQ(e.Count(), "5");
  e.Type(QString::fromUtf8("CAF\u00c9"));  // Latin-1 letter case too
  EXPECT_EQ(e.Rows(), QStringList{QString::fromUtf8("caf\u00e9.pcx")});
  QTest::qWait(50);  // the list lays its rows out after the change
  Screenshot(&e.window, "main_window_filter");
  e.Box()->setText(QString::fromUtf8("\u0141"));  // no name holds a letter outside Latin-1
  EXPECT_EQ(e.Rows(), QStringList{});
  EXPECT_EQ(e.Count(), "0 of 5");
  QTest::keyClick(e.Box(), Qt::Key_Escape);  // empties the box
  EXPECT_EQ(e.Box()->text(), "");
  EXPECT_EQ(e.Count(), "5");
}

TEST(MainWindowFilter, CommandsActOnTheShownSelectedRowsOnly) {
  Filtered e;
  e.ClickRow(0);  // brief.txb, selected before the filter hides it
  e.Type("txb");
  EXPECT_EQ(e.Rows(), (QStringList{"brief.txb", "ending.TXB"}));
  EXPECT_EQ(e.window.SelectedIndexes(), std::vector<int>{0});  // still shown, still selected
  e.Box()->setText("rdl");
  EXPECT_TRUE(e.window.SelectedIndexes().empty());  // hidden: no longer selected
  QTest::keyClick(e.Box(), Qt::Key_Down);  // on to the list, its first row
  EXPECT_TRUE(e.List()->hasFocus());
  EXPECT_EQ(e.window.SelectedIndex(), 1);  // the entry, not the row
  QTest::keyClick(e.List(), Qt::Key_Down);
  EXPECT_EQ(e.window.SelectedIndex(), 2);
  EXPECT_EQ(e.Get<QLabel>("Lbl_FileSize")->text(), "3");  // the size of that entry

  // Ctrl+A takes the shown rows; Extract writes those and no other.
  QTest::keyClick(e.List(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(e.window.SelectedIndexes(), (std::vector<int>{1, 2}));
  const fs::path out = e.home.Dir("out");
  {
    Script script;
    script.FileDialog(QString::fromStdString(out.string()));
    e.Click("Btn_Extract");
  }
  EXPECT_EQ(FilesIn(out), (std::set<std::string>{"LEVEL1.RDL", "level2.rdl"}));
  EXPECT_EQ(ReadFile(out / "level2.rdl"), "333");

  // Delete the one shown and selected row: the entry it shows goes, the hidden ones stay.
  e.ClickRow(0);
  {
    Script script;
    script.Message(QMessageBox::Yes);
    QTest::keyClick(e.List(), Qt::Key_Delete);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, "Delete file LEVEL1.RDL?");
  }
  EXPECT_EQ(e.Rows(), QStringList{"level2.rdl"});
  EXPECT_EQ(e.Count(), "1 of 4");
  EXPECT_EQ(e.state.Entries.size(), 4u);
  EXPECT_EQ(e.state.Entries[1].Listed, "level2.rdl");
  e.Box()->clear();
  EXPECT_EQ(e.Rows(), (QStringList{"brief.txb", "level2.rdl", "ending.TXB",
                                   QString::fromUtf8("caf\u00e9.pcx")}));
}

TEST(MainWindowFilter, TheCountWidensIntoTheStripAndGoesBack) {
  Filtered e;
  auto* hogSize = e.Get<QLabel>("Lbl_HogSize");
  const QRect designed = hogSize->geometry();
  e.Box()->setText("l");
  const QString count = e.Count();
  auto* label = e.Get<QLabel>("Lbl_NumFiles");
  EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(count));
  EXPECT_EQ(hogSize->geometry().left() - designed.left(), label->width() - 49);
  e.Box()->clear();
  EXPECT_EQ(label->width(), 49);
  EXPECT_EQ(hogSize->geometry(), designed);
}

}  // namespace
}  // namespace zaltro
