// Several entries at once in the main window: Shift and Ctrl clicks, Ctrl+A, the sizes
// together, extract into a folder with the five-answer question, delete asked once.
#include <QLabel>
#include <QProgressDialog>

#include "dialog_driving.h"
#include "editor_driving.h"

namespace zaltro {
namespace {

using gui_test::EditorOnHome;
using gui_test::Script;
using test::FilesIn;
using test::ReadFile;
using test::WriteFile;
namespace fs = std::filesystem;

// Reads the label and not the state, so the tests see the total the user sees.
QString FileSize(EditorOnHome& e) { return e.Get<QLabel>("Lbl_FileSize")->text(); }

// The entries hold 1, 2, 3 and 4 bytes, so the size label shows how far a selection reaches: the
// first three rows give 6 and all four give 10.
TEST(MainWindowMany, ShiftAndCtrlClicksAndCtrlATakeSeveralRows) {
  EditorOnHome e;
  e.Open("m.hog", {{"a.rdl", "1"}, {"b.rdl", "22"}, {"c.rdl", "333"}, {"d.rdl", "4444"}});
  e.ClickRow(0);
  EXPECT_EQ(e.window.SelectedIndexes(), std::vector<int>{0});
  EXPECT_EQ(FileSize(e), "1");
  e.ClickRow(2, Qt::ShiftModifier);
  EXPECT_EQ(e.window.SelectedIndexes(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(FileSize(e), "6");  // together
  // Ctrl on a selected row takes it out and leaves its neighbours, so the selection has a gap.
  e.ClickRow(1, Qt::ControlModifier);
  EXPECT_EQ(e.window.SelectedIndexes(), (std::vector<int>{0, 2}));
  // The plain click drops the rows 0 and 2 and sets a new anchor. From row 1, two presses of
  // Shift+Down reach row 3.
  e.ClickRow(1);
  QTest::keyClick(e.List(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(e.List(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(e.window.SelectedIndexes(), (std::vector<int>{1, 2, 3}));
  QTest::keyClick(e.List(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(e.window.SelectedIndexes(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(FileSize(e), "10");
  // One plain click: one row, as before.
  e.ClickRow(3);
  EXPECT_EQ(e.window.SelectedIndexes(), std::vector<int>{3});
  EXPECT_EQ(e.window.SelectedIndex(), 3);
  EXPECT_EQ(FileSize(e), "4");
}

// Of the three selected files a.rdl and b.rdl already exist in the folder and c.rdl does not. The
// question comes up for a.rdl; Yes to All answers for b.rdl as well, which is why one message is
// expected and not two.
TEST(MainWindowMany, ExtractAsksForAFolderAndOffersYesToAll) {
  EditorOnHome e;
  e.Open("x.hog", {{"a.rdl", "new a"}, {"b.rdl", "new b"}, {"c.rdl", "new c"}});
  const fs::path out = e.home.Dir("out");
  WriteFile(out / "a.rdl", "old a");
  WriteFile(out / "b.rdl", "old b");
  e.ClickRow(0);
  e.ClickRow(2, Qt::ShiftModifier);
  Script script;
  // The answers are used in the order they are queued: first the folder, then the question about
  // the first file that is in the way.
  script.FileDialog(QString::fromStdString(out.string()));
  script.Message(QMessageBox::YesToAll);
  e.Click("Btn_Extract");
  ASSERT_EQ(script.dialogs, QStringList{"Extract Files"});
  EXPECT_EQ(script.modes.at(0), QFileDialog::Directory);
  ASSERT_EQ(script.messages.size(), 1u);
  EXPECT_EQ(script.messages[0].title, "Extract Files");
  EXPECT_EQ(script.messages[0].text,
            QString::fromStdString("File already exists\n" + (out / "a.rdl").string() + "\nOverwrite?"));
  EXPECT_EQ(script.messages[0].icon, QMessageBox::Question);
  EXPECT_EQ(script.messages[0].buttons, QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                                            QMessageBox::NoToAll | QMessageBox::Cancel);
  EXPECT_EQ(ReadFile(out / "a.rdl"), "new a");
  EXPECT_EQ(ReadFile(out / "b.rdl"), "new b");
  EXPECT_EQ(ReadFile(out / "c.rdl"), "new c");
  // Extraction reads the archive and leaves it as it was, so there is nothing to save afterwards.
  EXPECT_FALSE(e.state.HogChanged);
}

// The two rows are not neighbours. Were row 0 removed first and index 2 then used as it stands, it
// would point past the two entries left; that b.rdl alone remains shows that the right two went.
TEST(MainWindowMany, TheDeleteKeyAsksOnceForAllSelectedRows) {
  EditorOnHome e;
  e.Open("d.hog", {{"a.rdl", "1"}, {"b.rdl", "22"}, {"c.rdl", "333"}});
  e.ClickRow(0);
  e.ClickRow(2, Qt::ControlModifier);
  Script script;
  script.Message(QMessageBox::Yes);
  QTest::keyClick(e.List(), Qt::Key_Delete);
  ASSERT_EQ(script.messages.size(), 1u);
  EXPECT_EQ(script.messages[0].text, "Delete 2 files?");
  EXPECT_EQ(e.Rows(), QStringList{"b.rdl"});
  EXPECT_EQ(e.Get<QLabel>("Lbl_NumFiles")->text(), "1");
  EXPECT_EQ(e.window.windowTitle(), "d.hog* - Zaltro Hog Editor 1.3");
}

// The overwrite question comes during the extraction: the progress window, not shown yet,
// must not come up over it once the question has waited a second for its answer (it did,
// covering the question's buttons with a Cancel that the question kept from working).
TEST(MainWindowMany, NoProgressWindowComesUpOverTheOverwriteQuestion) {
  // The folder has no a.rdl, so that file is written before the first question. b.rdl and c.rdl
  // each ask, which makes the check run twice, the second time with the extraction well under way.
  EditorOnHome e;
  e.Open("q.hog", {{"a.rdl", "new a"}, {"b.rdl", "new b"}, {"c.rdl", "new c"}});
  const fs::path out = e.home.Dir("out");
  WriteFile(out / "b.rdl", "old b");
  WriteFile(out / "c.rdl", "old c");
  e.ClickRow(0);
  e.ClickRow(2, Qt::ShiftModifier);
  Script script;
  script.FileDialog(QString::fromStdString(out.string()));
  // What is wrong is collected here and compared at the end. An ASSERT inside the callback would
  // return before a button is pressed and leave the question open, with the extraction waiting on
  // it.
  std::vector<std::string> problems;
  auto check = [&](QWidget* box, QMessageBox::StandardButton press) {
    // Having no progress window satisfies the check. One that exists must be visible and be the
    // parent of the question, so that the question stands over it.
    for (QProgressDialog* p : e.window.findChildren<QProgressDialog*>())
      if (!p->isVisible()) problems.push_back("a hidden progress window waits to show");
      else if (box->parentWidget() != p) problems.push_back("the question is not the progress window's");
    qobject_cast<QMessageBox*>(box)->button(press)->click();
  };
  // Yes answers for one file, so c.rdl asks again; Yes to All would leave the second step unused.
  script.Then([&](QWidget* box) { check(box, QMessageBox::Yes); });
  script.Then([&](QWidget* box) { check(box, QMessageBox::Yes); });
  e.Click("Btn_Extract");
  EXPECT_EQ(problems, std::vector<std::string>{});
  EXPECT_EQ(ReadFile(out / "b.rdl"), "new b");
  EXPECT_EQ(ReadFile(out / "c.rdl"), "new c");
}

}  // namespace
}  // namespace zaltro

namespace zaltro {
namespace {

TEST(MainWindowMany, CtrlShiftDAddsSeveralFilesFromTheFileDialog) {
  gui_test::EditorOnHome e;
  e.Open("add.hog", {{"a.rdl", "1"}});
  test::WriteFile(e.data + "/x.rdl", "xx");
  test::WriteFile(e.data + "/y.txb", "yyy");
  gui_test::Script script;
  script.Then([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    // ASSERT_NE leaves the lambda, not the test, which is enough to keep the lines below from
    // using a null dialog.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Add Files");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    // The folder is set first, because the bare names given next are looked up in it.
    dialog->setDirectory(QString::fromStdString(e.data));
    // Several files are given to the dialog as one text of quoted names with spaces between them,
    // as a user would type them into its name field.
    dialog->selectFile("\"x.rdl\" \"y.txb\"");
    // QFileDialog declares accept() protected while QDialog has it public. The call through the
    // base is virtual, so the file dialog's own accept() still runs.
    static_cast<QDialog*>(dialog)->accept();
  });
  QTest::keyClick(e.List(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  // The new entries follow the old one, in the order they were named in the dialog.
  EXPECT_EQ(e.Rows(), (QStringList{"a.rdl", "x.rdl", "y.txb"}));
  EXPECT_EQ(e.window.windowTitle(), "add.hog* - Zaltro Hog Editor 1.3");
  EXPECT_TRUE(e.window.History().CanUndo());
}

// A name the game would read as another (more than 12 characters, a space) is refused as
// "&Add File" refuses it, each named; the others go in.
TEST(MainWindowMany, AddingSeveralFilesRefusesNamesTheGameCannotRead) {
  // level_thirteen.rdl has 18 characters. two words.rdl has 13 and a space besides. ok.rdl comes
  // last, so it goes in only if a refusal does not end the whole command.
  gui_test::EditorOnHome e;
  e.Open("add.hog", {{"a.rdl", "1"}});
  test::WriteFile(e.data + "/level_thirteen.rdl", "13");
  test::WriteFile(e.data + "/two words.rdl", "2");
  test::WriteFile(e.data + "/ok.rdl", "ok");
  gui_test::Script script;
  script.Then([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(QString::fromStdString(e.data));
    dialog->selectFile("\"level_thirteen.rdl\" \"two words.rdl\" \"ok.rdl\"");
    static_cast<QDialog*>(dialog)->accept();
  });
  // One answer for each refused name; ok.rdl shows no message.
  script.Message(QMessageBox::Ok);
  script.Message(QMessageBox::Ok);
  QTest::keyClick(e.List(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(e.Rows(), (QStringList{"a.rdl", "ok.rdl"}));
  ASSERT_EQ(script.messages.size(), 2u);
  const QString refused[] = {QString::fromStdString(e.data + "/level_thirteen.rdl"),
                             QString::fromStdString(e.data + "/two words.rdl")};
  // The messages come in the order of the names in the dialog. Their beginning and end are
  // checked; the wording between them, which gives the reason, is left free.
  for (size_t i = 0; i < 2; ++i) {
    const QString text = script.messages[i].text;
    EXPECT_TRUE(text.contains("The game cannot read the name")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("The file " + refused[i] + " is not added")) << text.toStdString();
    EXPECT_EQ(script.messages[i].icon, QMessageBox::Warning);
  }
}

}  // namespace
}  // namespace zaltro
