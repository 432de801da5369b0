// The program's own modal windows driven as a user would: keys and clicks on the file
// window, the input and sort questions and "Which Descent?", on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog_driving.h"
#include "gui/version_window.h"
#include "scripted_ui.h"
#include "temp_home.h"
#include "gui/dialog_look.h"
#include "app/file_dialogs.h"
#include "app/file_lists.h"
#include "gui/file_window.h"
#include "gui/input_window.h"
#include "gui/sort_window.h"

namespace zaltro {
namespace {

namespace fs = std::filesystem;
using gui_test::Child;
using gui_test::ModalDriver;
using gui_test::Press;
using gui_test::ScreenCentre;
using gui_test::Screenshot;

// The pixels read back from a grab are full QRgb values including alpha. qRgb sets alpha to 255,
// so a comparison holds only for an opaque pixel.
const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);

// How a question window is left.
enum class Way { Enter, Esc, OkButton, CancelButton, CloseBox };

// Leaves window w that way; okName is its confirm button (its cancel one is Btn_Cancel).
void Leave(QWidget* w, Way way, const char* okName) {
  // The cancel button is looked up by its exact object name. The sort window spells its own
  // "btn_Cancel", so its test clicks that button itself instead of coming through here.
  switch (way) {
    case Way::Enter:
      Press(w, Qt::Key_Return);
      break;
    case Way::Esc:
      Press(w, Qt::Key_Escape);
      break;
    case Way::OkButton:
      QTest::mouseClick(Child(w, okName), Qt::LeftButton);
      break;
    case Way::CancelButton:
      QTest::mouseClick(Child(w, "Btn_Cancel"), Qt::LeftButton);
      break;
    case Way::CloseBox:
      // close() sends the window the same close event that a close box in a system frame would
      // cause, so the dialog's own handling of it is what gets tested.
      w->close();
      break;
  }
}

TEST(DialogLook, TextAndBytes) {
  // A character beyond U+FFFF is two UTF-16 units in a QString, so the last case expects two "?"
  // from Bytes but one four-byte UTF-8 sequence from FileNameBytes. Its literal is split before
  // "b" because "b" is a hex digit and would otherwise be read as part of the \x80 escape.
  struct Case {
    QString text;
    std::string latin1;    // Bytes: one byte a character, "?" beyond U+00FF
    std::string fileName;  // FileNameBytes: UTF-8 beyond U+00FF
  } cases[] = {
      {"LEVEL01.RDL", "LEVEL01.RDL", "LEVEL01.RDL"},
      {QString::fromLatin1("caf\xE9\xFF"), "caf\xE9\xFF", "caf\xE9\xFF"},
      {QString::fromUtf8("\u20ac.txt"), "?.txt", "\xE2\x82\xAC.txt"},
      {QString::fromUtf8("a\U0001F600b"), "a??b",
       "a\xF0\x9F\x98\x80"
       "b"},  // a pair of halves
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Bytes(c.text), c.latin1) << c.text.toStdString();
    EXPECT_EQ(FileNameBytes(c.text), c.fileName) << c.text.toStdString();
  }
  // The length 3 is given explicitly because a std::string built from a plain literal would end at
  // the leading zero byte. Zero, 0x80 and 0xFF must each become one character, and the next line
  // takes them back to the same three bytes.
  EXPECT_EQ(Latin1(std::string("\0\x80\xFF", 3)).size(), 3);
  EXPECT_EQ(Bytes(Latin1(std::string("\0\x80\xFF", 3))), std::string("\0\x80\xFF", 3));
}

// ---------------------------------------------------------------------------------------
// Input window

TEST(InputWindow, AnswersByWayOfLeaving) {
  struct Case {
    const char* what;
    // An empty string means no key is pressed, so the default is still in the box when the window
    // is left.
    const char* typed;  // typed over the selected default before leaving
    Way way;
    // A cancelled window answers with the empty string, the same value that confirming an emptied
    // box gives in the next test. A caller cannot tell the two apart from the answer.
    std::string answer;
  } cases[] = {
      {"Enter at once keeps the default", "", Way::Enter, "LEVEL01.RDL"},
      {"typing replaces the default", "NEW.RDL", Way::Enter, "NEW.RDL"},
      {"OK button", "X.RDL", Way::OkButton, "X.RDL"},
      {"Cancel button", "X.RDL", Way::CancelButton, ""},
      {"Esc", "X.RDL", Way::Esc, ""},
      {"close box", "X.RDL", Way::CloseBox, ""},
  };
  for (const auto& c : cases) {
    // The driver has to be started before RunInputWindow, because that call returns only once the
    // window has been left. The lambda acts on the dialog while the call is still waiting.
    ModalDriver modal;
    modal.Start<QDialog>([&](QDialog* w) {
      auto* input = Child<QLineEdit>(w, "Txt_Input");
      // ASSERT_NE returns from the lambda alone, not from the test, so the EXPECT_EQ after
      // RunInputWindow is still evaluated.
      ASSERT_NE(input, nullptr);
      EXPECT_EQ(input->selectedText(), "LEVEL01.RDL") << c.what;
      EXPECT_EQ(w->focusWidget(), input) << c.what;
      // The keys go to whatever widget has the focus rather than straight to the box, so the typed
      // cases also fail if the window opens with the focus elsewhere.
      if (*c.typed) QTest::keyClicks(w->focusWidget(), c.typed);
      Leave(w, c.way, "Btn_Ok");
    });
    EXPECT_EQ(RunInputWindow(nullptr, "Rename file LEVEL01.RDL", "Rename File", "LEVEL01.RDL"),
              c.answer)
        << c.what;
  }
}

TEST(InputWindow, EmptiedBoxLongAnswersAndEightBitBytes) {
  struct Case {
    const char* what;
    std::string defaultAnswer;
    // Runs on the open window before OK is clicked. The emptied case presses Delete once, which
    // clears the whole text because the default starts out selected. The last case changes
    // nothing, so its default makes the round trip from bytes to characters and back.
    std::function<void(QLineEdit*)> edit;
    std::string answer;
  } cases[] = {
      {"emptied box", "LEVEL01.RDL", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Delete); }, ""},
      {"long answer is not cut", "A", [](QLineEdit* e) { e->setText(QString(40000, 'x')); },
       std::string(40000, 'x')},
      {"bytes above 127 survive", "\xE9t\xE9\xFF.rdl", [](QLineEdit*) {}, "\xE9t\xE9\xFF.rdl"},
  };
  for (const auto& c : cases) {
    ModalDriver modal;
    modal.Start<QDialog>([&](QDialog* w) {
      auto* input = Child<QLineEdit>(w, "Txt_Input");
      ASSERT_NE(input, nullptr);
      c.edit(input);
      QTest::mouseClick(Child(w, "Btn_Ok"), Qt::LeftButton);
    });
    EXPECT_EQ(RunInputWindow(nullptr, "Prompt", "Title", c.defaultAnswer), c.answer) << c.what;
  }
}

TEST(InputWindow, LayoutCaptionCentringAndFrames) {
  const std::string prompt =
      "Rename file A_RATHER_LONG_NAME.TXB, a prompt that is long enough to wrap inside its label";
  InputWindow w(nullptr, prompt, "Rename File", "A.TXB");
  // The window is shown without a modal loop, so the test can measure it directly and needs no
  // driver. Waiting for exposure lets the platform place and paint it before its position and
  // pixels are read.
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.windowTitle(), "Rename File");
  EXPECT_EQ(w.size(), QSize(256, 155));
  EXPECT_EQ(Child<QLabel>(&w, "Caption")->text().toStdString(), prompt);
  EXPECT_TRUE(Child<QLabel>(&w, "Caption")->wordWrap());
  EXPECT_EQ(Child(&w, "Txt_Input")->geometry(), QRect(16, 120, 221, 13));
  EXPECT_EQ(Child(&w, "Btn_Ok")->geometry(), QRect(160, 16, 77, 21));
  EXPECT_EQ(Child(&w, "Btn_Cancel")->geometry(), QRect(160, 44, 77, 21));
  EXPECT_TRUE(Child<QPushButton>(&w, "Btn_Ok")->isDefault());
  // Halving odd and even sizes in whole pixels can move the centre by one pixel on each axis. The
  // two shifts added together give the tolerance of 2.
  EXPECT_LE((w.frameGeometry().center() - ScreenCentre()).manhattanLength(), 2);

  // The grab holds the widget and its children without any system frame, so pixel (0, 0) is the
  // window's own corner. The coordinates below assume one image pixel per widget pixel.
  const QImage img = w.grab().toImage();
  Screenshot(&w, "input");
  // Raised edge of three rings; sunken frame round the answer; groove round the buttons.
  EXPECT_EQ(img.pixel(0, 80), White);
  // Light rings on the left and dark ones on the right and bottom make an edge look raised; a
  // sunken frame swaps them. The window is 256 by 155, so column 255 and row 154 below are its
  // last ones.
  EXPECT_EQ(img.pixel(2, 80), White);
  EXPECT_EQ(img.pixel(255, 80), Black);
  EXPECT_EQ(img.pixel(100, 154), Black);
  // The box starts at x = 16 and is 221 wide, so the ring's left side is at 16 - 1 = 15 and its
  // right side at 16 + 221 + 1 = 238. Row 126 runs through the box, which covers rows 120 to 132.
  EXPECT_EQ(img.pixel(15, 126), Black);   // Txt_Input ring 1, left
  EXPECT_EQ(img.pixel(238, 126), White);  // ring 1, right (x + w + 1)
  EXPECT_EQ(img.pixel(154, 40), Black);   // Shape1 groove: outer ring sunken
  EXPECT_EQ(img.pixel(155, 40), White);   // inner ring raised
}

// ---------------------------------------------------------------------------------------
// Sort window

TEST(SortWindow, AnswersByWayOfLeaving) {
  struct Case {
    const char* what;
    std::function<void(QDialog*)> leave;
    // The answer is a string: "1" for type, "2" for name and "0" for Cancel or Esc. The close box
    // leaves it empty, so a caller must treat "" as well as "0" as no choice.
    std::string tag;
  } cases[] = {
      {"Enter sorts by type", [](QDialog* w) { Press(w, Qt::Key_Return); }, "1"},
      {"Sort by Type",
       [](QDialog* w) { QTest::mouseClick(Child(w, "btn_ByType"), Qt::LeftButton); }, "1"},
      {"Sort by Name",
       [](QDialog* w) { QTest::mouseClick(Child(w, "btn_ByName"), Qt::LeftButton); }, "2"},
      {"Cancel", [](QDialog* w) { QTest::mouseClick(Child(w, "btn_Cancel"), Qt::LeftButton); },
       "0"},
      {"Esc is Cancel", [](QDialog* w) { Press(w, Qt::Key_Escape); }, "0"},
      {"close box gives no answer", [](QDialog* w) { w->close(); }, ""},
  };
  for (const auto& c : cases) {
    ModalDriver modal;
    modal.Start<QDialog>([&](QDialog* w) { c.leave(w); });
    EXPECT_EQ(RunSortWindow(nullptr), c.tag) << c.what;
  }
}

TEST(SortWindow, FixedPlaceLayoutAndGroove) {
  SortWindow w(nullptr);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.windowTitle(), "Sort Files in Hog");
  EXPECT_EQ(w.size(), QSize(301, 118));
  // Unlike the input and version windows, this one is expected at fixed screen coordinates, not at
  // the centre. The corner is that of the frame, so any decoration the platform adds counts.
  EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(226, 258));
  EXPECT_EQ(Child<QLabel>(&w, "Label1")->text(), "How would you like the list sorted?");
  EXPECT_EQ(Child(&w, "btn_ByType")->geometry(), QRect(16, 52, 81, 33));
  EXPECT_EQ(Child(&w, "btn_ByName")->geometry(), QRect(112, 52, 81, 33));
  EXPECT_EQ(Child(&w, "btn_Cancel")->geometry(), QRect(204, 52, 81, 33));
  EXPECT_TRUE(Child<QPushButton>(&w, "btn_ByType")->isDefault());

  const QImage img = w.grab().toImage();
  Screenshot(&w, "sort");
  // No frame along the window's edge; the groove round shp_frame (4, 4, 293, 109).
  EXPECT_EQ(img.pixel(0, 60), qRgb(192, 192, 192));
  // The groove is a sunken ring with a raised ring inside it. On the left that gives black at 4 -
  // 2 = 2 and white at 4 - 1 = 3. On the right the order from the inside out is black at 4 + 293 +
  // 1 = 298, then white at 299.
  EXPECT_EQ(img.pixel(2, 60), Black);
  EXPECT_EQ(img.pixel(3, 60), White);
  EXPECT_EQ(img.pixel(298, 60), Black);  // x + w + 1: inner ring's right side
  EXPECT_EQ(img.pixel(299, 60), White);
}

// ---------------------------------------------------------------------------------------
// "Which Descent?"

TEST(VersionWindow, OnlyTheTwoButtonsAnswer) {
  struct Case {
    const char* button;
    // The number returned is the game version itself. No value stands for a cancelled question,
    // because the window cannot be left without choosing.
    int version;
  } cases[] = {{"Btn_One", 1}, {"Btn_Two", 2}};
  for (const auto& c : cases) {
    ModalDriver modal;
    modal.Start<QDialog>([&](QDialog* w) {
      // Three ways out are tried in turn on one dialog, and each must leave it visible for the
      // next. The final click is what ends the modal call, so without it RunVersionWindow would
      // not return.
      Press(w, Qt::Key_Escape);
      EXPECT_TRUE(w->isVisible()) << "Esc must not close the question";
      w->close();
      EXPECT_TRUE(w->isVisible()) << "there is no close box way out";
      // QDialog's standard handling of both Esc and the close event ends in reject(). Calling it
      // directly checks that this common route is blocked too, not just the key and the event.
      w->reject();
      EXPECT_TRUE(w->isVisible());
      QTest::mouseClick(Child(w, c.button), Qt::LeftButton);
    });
    EXPECT_EQ(RunVersionWindow(nullptr), c.version) << c.button;
  }
}

TEST(VersionWindow, NoSystemMenuCentredAndFramed) {
  VersionWindow w(nullptr);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.windowTitle(), "Which Descent?");
  EXPECT_FALSE(w.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
  // Without a system frame the title strip is part of the widget, so it counts in the size: 93 +
  // 18 = 111 rows.
  EXPECT_EQ(w.size(), QSize(278, 93 + 18));  // and its own title strip
  EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_LE((w.frameGeometry().center() - ScreenCentre()).manhattanLength(), 2);
  EXPECT_EQ(Child<QPushButton>(&w, "Btn_One")->text(), "Descent 1");
  EXPECT_EQ(Child<QPushButton>(&w, "Btn_Two")->text(), "Descent 2");
  EXPECT_TRUE(Child<QLabel>(&w, "Label1")->text().startsWith("Two mission files were found"));

  const QImage img = w.grab().toImage();
  Screenshot(&w, "version");
  // The window is 278 wide, with columns 0 to 277, so 1 and 276 are both the second pixel in from
  // their edge.
  EXPECT_EQ(img.pixel(1, 40), White);
  EXPECT_EQ(img.pixel(276, 40), Black);
  // The frame is measured from the button's actual geometry because its position is not fixed by
  // this test. QRect::right() is left + width - 1, which is why right() + 3 equals x + w + 2.
  const QRect one = Child(&w, "Btn_One")->geometry();
  EXPECT_EQ(img.pixel(one.left() - 2, one.center().y()), Black);   // sunken ring 2, left
  EXPECT_EQ(img.pixel(one.right() + 3, one.center().y()), White);  // x + w + 2, right
}

// ---------------------------------------------------------------------------------------
// File window

// A folder with a few files and subfolders; it is the current folder while the test runs.
class FileWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = home_.Dir("work");
    // The names are chosen to test the filters: .TXB and .txb differ only in case, README has no
    // dot, and the accented name is stored as single Latin-1 bytes, which are not valid UTF-8.
    for (const char* name : {"A.TXB", "B.txt", "c.txb", "README", "\xE9t\xE9.txb"})
      test::WriteFile(dir_ / name, "x");
    fs::create_directory(dir_ / "Sub");
    test::WriteFile(dir_ / "Sub" / "X.TXB", "x");
    // This folder stays empty so that a test can delete it with fs::remove, which refuses a folder
    // that has contents. Sub holds a file and cannot be removed that way.
    fs::create_directory(dir_ / "Gone");
    // The current folder belongs to the whole process. The file window opens at it and moves it
    // while browsing, so it has to be set before a window is built.
    fs::current_path(dir_);
  }

  static FileWindowRequest Request(std::vector<std::string> patterns = {"*.txb", "*.*"},
                                   std::string initialName = "") {
    // The request is filled by position: title, text of the confirm button, patterns, initial
    // name. Reordering the fields of FileWindowRequest would silently swap the strings here.
    return {"Save file", "Save", std::move(patterns), std::move(initialName), ""};
  }

  static std::vector<std::string> Listed(QWidget* w, const char* list) {
    std::vector<std::string> out;
    auto* l = Child<QListWidget>(w, list);
    // Rows are returned in the order shown and with their leading spaces, so a comparison also
    // checks sorting and indentation. If the list is missing, the loop is skipped and the result
    // is empty.
    for (int i = 0; l && i < l->count(); ++i) out.push_back(Bytes(l->item(i)->text()));
    return out;
  }
  static std::string Text(QWidget* w, const char* name) {
    // A line edit is tried before a label, so one helper reads both the name box and the folder
    // label. A missing control is recorded with ADD_FAILURE because the ASSERT macros cannot be
    // used in a function that returns a value.
    if (auto* e = w->findChild<QLineEdit*>(name)) return Bytes(e->text());
    if (auto* l = w->findChild<QLabel*>(name)) return Bytes(l->text());
    ADD_FAILURE() << "no text control " << name;
    return "";
  }
  static QListWidgetItem* Item(QWidget* w, const char* list, const QString& text) {
    // Folder rows are indented, so matching on the end lets "Sub" find a row such as "    Sub".
    // The match ignores case, and the text must be the ending of exactly one row or the test
    // fails. Callers still have to check for null.
    auto items = Child<QListWidget>(w, list)->findItems(text, Qt::MatchEndsWith);
    EXPECT_EQ(items.size(), 1) << text.toStdString();
    return items.empty() ? nullptr : items.front();
  }
  static void DoubleClick(QWidget* w, const char* list, const QString& text) {
    gui_test::DoubleClickItem(Child<QListWidget>(w, list), text);
  }

  test::TempHome home_;
  fs::path dir_;
};

TEST_F(FileWindowTest, OpensAtTheCurrentFolderWithTheFirstPatternApplied) {
  // The last argument is the list of volumes for the drive box. Passing it in keeps the test
  // independent of what is mounted on the machine. The initial name is not a file in the folder,
  // yet it must still be shown.
  FileWindow w(nullptr, Request({"*.txb", "*.*"}, "LEVEL01.TXB"), {"/"});
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  Screenshot(&w, "file");
  EXPECT_EQ(w.windowTitle(), "Save file");
  EXPECT_EQ(Child<QPushButton>(&w, "btn_open")->text(), "Save");
  EXPECT_EQ(Text(&w, "Txt_FileName"), "LEVEL01.TXB");
  EXPECT_EQ(Text(&w, "Lbl_Directory"), dir_.string());
  // A.TXB is listed under "*.txb", so the pattern ignores case, while B.txt and README are left
  // out.
  EXPECT_EQ(Listed(&w, "flb_File"), (std::vector<std::string>{"A.TXB", "c.txb", "\xE9t\xE9.txb"}));
  auto* types = Child<QComboBox>(&w, "Cmb_Types");
  ASSERT_EQ(types->count(), 2);
  EXPECT_EQ(types->currentText(), "*.txb");
  EXPECT_EQ(types->itemText(1), "*.*");

  // The parent chain from "/" down to the folder (the current one selected), then its
  // subfolders one step further in.
  const auto chain = ParentChain(dir_.string());
  std::vector<std::string> expected;
  // Row i of the chain is indented by 2 * i spaces. A chain of "/", "tmp" and "work" would give
  // "/", "  tmp" and "    work", and the subfolders of work would then stand behind six spaces.
  for (size_t i = 0; i < chain.size(); ++i)
    expected.push_back(std::string(2 * i, ' ') + FolderLabel(chain[i]));
  expected.push_back(std::string(2 * chain.size(), ' ') + "Gone");
  expected.push_back(std::string(2 * chain.size(), ' ') + "Sub");
  EXPECT_EQ(Listed(&w, "Directory"), expected);
  EXPECT_EQ(expected.front(), "/");
  // The chain fills the first rows of the list, so the folder shown is at index chain.size() - 1,
  // just above its subfolders.
  EXPECT_EQ(Child<QListWidget>(&w, "Directory")->currentRow(), static_cast<int>(chain.size()) - 1);
  EXPECT_LE((w.frameGeometry().center() - ScreenCentre()).manhattanLength(), 2);
}

TEST_F(FileWindowTest, ACurrentFolderThatIsGoneGivesWayToHome) {
  const fs::path doomed = home_.Dir("doomed");
  fs::current_path(doomed);
  // An empty folder can be removed while it is the current one, and asking for the current path
  // then fails. The window must not only show the home folder instead but also make it the
  // process's current folder, as the last check demands.
  fs::remove(doomed);
  FileWindow w(nullptr, Request(), {"/"});
  EXPECT_EQ(Text(&w, "Lbl_Directory"), (home_.Root() / "home").string());
  EXPECT_EQ(fs::current_path(), home_.Root() / "home");
}

TEST_F(FileWindowTest, ControlsStandAtTheirPlaces) {
  FileWindow w(nullptr, Request(), {"/"});
  EXPECT_EQ(w.size(), QSize(485, 230));
  struct Place {
    const char* name;
    QRect at;
  } places[] = {
      {"Label2", {12, 12, 169, 13}},         {"Txt_FileName", {12, 28, 173, 19}},
      {"flb_File", {12, 52, 173, 106}},      {"Label3", {12, 164, 101, 13}},
      {"Cmb_Types", {12, 180, 173, 20}},     {"Label1", {196, 12, 53, 17}},
      {"Lbl_Directory", {196, 28, 173, 13}}, {"Directory", {196, 52, 173, 107}},
      {"Label4", {196, 164, 165, 13}},       {"Drv_Drives", {196, 180, 173, 21}},
      {"btn_open", {384, 20, 81, 25}},       {"Btn_Cancel", {384, 56, 81, 25}},
  };
  for (const auto& p : places) {
    QWidget* c = Child(&w, p.name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->geometry(), p.at) << p.name;
  }
  // The "&" marks the letter that, with Alt, moves the focus to the label's buddy: Alt+N goes to
  // the name box. The shortcut has no target if the buddy is not set, so both are checked.
  struct Buddy {
    const char* label;
    const char* text;
    const char* control;
  } buddies[] = {{"Label2", "File &Name", "Txt_FileName"},
                 {"Label3", "List Files of &Type", "Cmb_Types"},
                 {"Label1", "&Directory", "Directory"},
                 {"Label4", "Dri&ves", "Drv_Drives"}};
  for (const auto& b : buddies) {
    auto* label = Child<QLabel>(&w, b.label);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), b.text);
    EXPECT_EQ(label->buddy(), Child(&w, b.control)) << b.label;
  }
  EXPECT_TRUE(Child<QPushButton>(&w, "btn_open")->isDefault());
}

TEST_F(FileWindowTest, PatternBoxFiltersTheFileList) {
  FileWindow w(nullptr, Request(), {"/"});
  auto* types = Child<QComboBox>(&w, "Cmb_Types");
  // The cases share one window and run in order, each starting from the pattern the previous one
  // left. The typed ones press no Enter, so the list has to follow the text of the box as it
  // changes. "*.*" also lists README, although that name has no dot.
  struct Case {
    std::function<void()> act;
    std::vector<std::string> files;
  } cases[] = {
      {[&] { types->setCurrentIndex(1); },  // chosen from the list
       {"A.TXB", "B.txt", "c.txb", "README", "\xE9t\xE9.txb"}},
      {[&] {
         types->lineEdit()->selectAll();
         QTest::keyClicks(types->lineEdit(), "*.t?t");  // typed
       },
       {"B.txt"}},
      {[&] {
         types->lineEdit()->selectAll();
         QTest::keyClicks(types->lineEdit(), "R*");
       },
       {"README"}},
      {[&] { types->setCurrentIndex(0); }, {"A.TXB", "c.txb", "\xE9t\xE9.txb"}},
  };
  for (const auto& c : cases) {
    c.act();
    EXPECT_EQ(Listed(&w, "flb_File"), c.files) << w.FilePattern();
  }
}

TEST_F(FileWindowTest, WildcardInTheNameBoxOnlyFilters) {
  ModalDriver modal;
  modal.Start<QDialog>([&](QDialog* w) {
    auto* name = Child<QLineEdit>(w, "Txt_FileName");
    ASSERT_NE(name, nullptr);
    name->clear();
    QTest::keyClicks(name, "*.txt");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
    // A name with "*" or "?" is used as a filter instead of an answer, both on Enter here and on
    // the button below. The window stays open and the file list shows the matches.
    EXPECT_EQ(Listed(w, "flb_File"), std::vector<std::string>{"B.txt"});
    name->clear();
    QTest::keyClicks(name, "?EADME");
    QTest::mouseClick(Child(w, "btn_open"), Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Listed(w, "flb_File"), std::vector<std::string>{"README"});
    // A character beyond Latin-1 is no wildcard: it is kept as this system writes it.
    name->clear();
    name->insert(QString::fromUtf8("NEW\u20ac.TXT"));  // as an input method enters it
    QTest::keyClick(name, Qt::Key_Return);
  });
  const FileWindowAnswer answer = RunFileWindow(nullptr, Request());
  // The euro sign comes back as its three UTF-8 bytes, as FileNameBytes writes it, and not as the
  // "?" that Bytes would give.
  EXPECT_EQ(answer.File, "NEW\xE2\x82\xAC.TXT");
  EXPECT_EQ(answer.Dir, dir_.string());
}

TEST_F(FileWindowTest, AnswersByWayOfLeaving) {
  struct Case {
    const char* what;
    Way way;
    std::string file;
  } cases[] = {
      {"Enter", Way::Enter, "TYPED.TXB"}, {"Save button", Way::OkButton, "TYPED.TXB"},
      {"Cancel", Way::CancelButton, ""},  {"Esc", Way::Esc, ""},
      {"close box", Way::CloseBox, ""},
  };
  for (const auto& c : cases) {
    ModalDriver modal;
    modal.Start<QDialog>([&](QDialog* w) {
      // The request has no initial name, so the typed text is the whole name. No such file exists
      // in the folder, and the window accepts it all the same; checking for existence is left to
      // AskOpenFile.
      QTest::keyClicks(Child(w, "Txt_FileName"), "TYPED.TXB");
      Leave(w, c.way, "btn_open");
    });
    const FileWindowAnswer answer = RunFileWindow(nullptr, Request());
    EXPECT_EQ(answer.File, c.file) << c.what;
    // An empty File means the window was cancelled. The folder is compared only for confirmed
    // answers, so nothing here promises a value for Dir after a cancel.
    if (!c.file.empty()) {
      EXPECT_EQ(answer.Dir, dir_.string()) << c.what;
    }
  }
}

TEST_F(FileWindowTest, FileListClickFillsTheNameAndDoubleClickConfirms) {
  ModalDriver modal;
  modal.Start<QDialog>([&](QDialog* w) {
    auto* files = Child<QListWidget>(w, "flb_File");
    ASSERT_NE(files, nullptr);
    QListWidgetItem* a = Item(w, "flb_File", "A.TXB");
    ASSERT_NE(a, nullptr);
    // An item view takes its mouse events on the viewport, and visualItemRect gives the row in
    // viewport coordinates, so the click has to be sent there rather than to the list itself.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(a).center());
    EXPECT_EQ(Text(w, "Txt_FileName"), "A.TXB");
    // Moving with the keys picks too.
    QTest::keyClick(files, Qt::Key_Down);
    // With "*.txb" applied, the row below A.TXB is c.txb, because B.txt is filtered out.
    EXPECT_EQ(Text(w, "Txt_FileName"), "c.txb");
    DoubleClick(w, "flb_File", QString::fromLatin1("\xE9t\xE9.txb"));
  });
  const FileWindowAnswer answer = RunFileWindow(nullptr, Request());
  EXPECT_EQ(answer.File, "\xE9t\xE9.txb");  // every byte of the name kept
  EXPECT_EQ(answer.Dir, dir_.string());
}

TEST_F(FileWindowTest, DirectoryListEntersFoldersAndTheCurrentFolderFollows) {
  FileWindow w(nullptr, Request(), {"/"});
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  DoubleClick(&w, "Directory", "Sub");
  const fs::path sub = dir_ / "Sub";
  // Entering a folder has to update the label, the process's current folder and the file list
  // together. The pattern stays in force, so X.TXB is listed.
  EXPECT_EQ(Text(&w, "Lbl_Directory"), sub.string());
  EXPECT_EQ(fs::current_path(), sub);
  EXPECT_EQ(Listed(&w, "flb_File"), std::vector<std::string>{"X.TXB"});
  // Sub has no subfolders: the list ends with Sub itself, the deepest of the chain.
  EXPECT_EQ(Listed(&w, "Directory").back(),
            std::string(2 * (ParentChain(sub.string()).size() - 1), ' ') + "Sub");

  // Up again through the parent chain.
  DoubleClick(&w, "Directory", "work");
  EXPECT_EQ(Text(&w, "Lbl_Directory"), dir_.string());
  EXPECT_EQ(fs::current_path(), dir_);
  // Sub is entered once more so that the window closes in a folder other than the one the test
  // began in. Otherwise the next window would show the expected folder even if the move had been
  // lost.
  DoubleClick(&w, "Directory", "Sub");
  w.close();

  // The next window starts where the last one was left.
  FileWindow next(nullptr, Request(), {"/"});
  EXPECT_EQ(Text(&next, "Lbl_Directory"), sub.string());
}

TEST_F(FileWindowTest, AFolderThatCannotBeEnteredLeavesTheWindowWhereItWas) {
  FileWindow w(nullptr, Request(), {"/"});
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // The folder is deleted after the window has listed it, so its row is still there to be
  // double-clicked and entering it fails.
  fs::remove(dir_ / "Gone");
  // The message box is gone by the time the checks run, so the driver copies its text, title and
  // icon into these variables while it is open.
  std::string text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  ModalDriver modal;
  modal.Start<QMessageBox>([&](QMessageBox* box) {
    text = box->text().toStdString();
    title = box->windowTitle().toStdString();
    icon = box->icon();
    box->accept();
  });
  DoubleClick(&w, "Directory", "Gone");
  // The number 2 is ENOENT. The wording comes from the same error category rather than from a
  // literal, so the test does not depend on the system's exact phrase.
  EXPECT_EQ(text, "Could not open folder " + (dir_ / "Gone").string() + "\nError #2, " +
                      std::error_code(ENOENT, std::generic_category()).message());
  EXPECT_EQ(title, "Error");
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(Text(&w, "Lbl_Directory"), dir_.string());
  EXPECT_EQ(fs::current_path(), dir_);
}

TEST_F(FileWindowTest, DriveListMovesBetweenVolumesAndRestoresAfterAnError) {
  const fs::path volume = home_.Dir("volume");
  test::WriteFile(volume / "ON.VOL", "x");
  // This path is never created, so choosing it as a drive fails with ENOENT.
  const fs::path missing = home_.Root() / "unplugged";
  FileWindow w(nullptr, Request({"*.*"}), {"/", volume.string(), missing.string()});
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* drives = Child<QComboBox>(&w, "Drv_Drives");
  ASSERT_EQ(drives->count(), 3);
  EXPECT_EQ(drives->currentText(), "/");

  drives->setCurrentIndex(1);
  EXPECT_EQ(Text(&w, "Lbl_Directory"), volume.string());
  EXPECT_EQ(fs::current_path(), volume);
  EXPECT_EQ(Listed(&w, "flb_File"), std::vector<std::string>{"ON.VOL"});

  // A volume that cannot be read: the message, then the drive of the folder shown.
  std::string text, title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  ModalDriver modal;
  modal.Start<QMessageBox>([&](QMessageBox* box) {
    text = box->text().toStdString();
    title = box->windowTitle().toStdString();
    icon = box->icon();
    box->accept();
  });
  // setCurrentIndex returns only after the message box has been answered, so the driver must
  // already be running, and its copies are filled in by the next line.
  drives->setCurrentIndex(2);
  EXPECT_EQ(text, "Error #2, " + std::error_code(ENOENT, std::generic_category()).message());
  EXPECT_EQ(title, "Drive Error");
  EXPECT_EQ(icon, QMessageBox::Critical);
  // The volume's folder lies below "/" as well, so going back to index 1 shows that the more
  // specific volume is picked over the root.
  EXPECT_EQ(drives->currentIndex(), 1);
  EXPECT_EQ(Text(&w, "Lbl_Directory"), volume.string());
  EXPECT_EQ(fs::current_path(), volume);

  // Back on "/", the window returns to the folder it showed there.
  drives->setCurrentIndex(0);
  // The window returns to the work folder and not to "/" itself, so the last folder shown on a
  // drive is remembered while another drive is in use.
  EXPECT_EQ(Text(&w, "Lbl_Directory"), dir_.string());
  EXPECT_EQ(fs::current_path(), dir_);
}

// The file window under the rules that use it: the save name adjustment and the check
// that an opened file exists.
class WindowUi : public test::ScriptedUi {
 public:
  FileWindowAnswer ShowFileWindow(const FileWindowRequest& request) override {
    // The request is recorded before the real window opens, so a test can check what the rules
    // asked for as well as what came of the answer. Messages still go to the ScriptedUi base,
    // which records them, so they need no driver.
    FileWindows.push_back(request);
    return RunFileWindow(nullptr, request);
  }
};

void TypeAndConfirm(ModalDriver& modal, const std::string& typed) {
  // The text is captured by value because the lambda runs after this function has returned, when
  // the file window opens.
  modal.Start<QDialog>([typed](QDialog* w) {
    auto* name = Child<QLineEdit>(w, "Txt_FileName");
    ASSERT_NE(name, nullptr);
    name->selectAll();
    // Typing nothing would leave the selected initial name in place, and Enter would confirm it.
    // Delete is what really empties the box for the "" cases.
    if (!typed.empty())
      QTest::keyClicks(name, Latin1(typed));
    else
      QTest::keyClick(name, Qt::Key_Delete);
    QTest::keyClick(name, Qt::Key_Return);
  });
}

TEST_F(FileWindowTest, SaveNamesAreTakenAsTyped) {
  struct Case {
    const char* typed;
    const char* extensions;
    // The extension passed in must not alter the name: "LEVEL" with "rdl" stays "LEVEL", and
    // neither a long name nor a long extension is cut.
    std::string result;  // below the current folder; "" for none
  } cases[] = {
      {"my_final_level.rdl", "TXB", "my_final_level.rdl"},
      {"VERYLONGNAME.TXT", "rdl", "VERYLONGNAME.TXT"},
      {"LEVEL", "rdl", "LEVEL"},
      {"A.TOOLONG", "rdl", "A.TOOLONG"},
      {"", "rdl", ""},
  };
  for (const auto& c : cases) {
    // State, interface and driver are new for each case, so the checks of one window and no
    // messages count this case alone.
    AppState state;
    WindowUi ui;
    ModalDriver modal;
    TypeAndConfirm(modal, c.typed);
    const std::string path = AskSaveFile(state, ui, "ENTRY.RDL", c.extensions);
    EXPECT_EQ(path, c.result.empty() ? "" : (dir_ / c.result).string()) << c.typed;
    ASSERT_EQ(ui.FileWindows.size(), 1u);
    EXPECT_EQ(ui.FileWindows[0].InitialName, "ENTRY.RDL");
    EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
  }
}

TEST_F(FileWindowTest, OpenFindsTheFileOrSaysItIsMissing) {
  struct Case {
    const char* typed;
    std::string result;
    // A file that exists gives its full path and no message, a missing one gives "" and one
    // message, and an empty name gives "" silently, as a cancelled window would.
    std::vector<test::RecordedMessage> messages;
  } cases[] = {
      {"B.txt", (dir_ / "B.txt").string(), {}},
      {"NOPE.TXT",
       "",
       {{"Could not find file " + (dir_ / "NOPE.TXT").string(), mb::IconExclamation, "Error"}}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    AppState state;
    WindowUi ui;
    ModalDriver modal;
    TypeAndConfirm(modal, c.typed);
    EXPECT_EQ(AskOpenFile(state, ui, ""), c.result) << c.typed;
    EXPECT_EQ(ui.Messages, c.messages) << ui.Transcript();
    // The size is asserted first because indexing an empty vector in the next line would be
    // undefined behaviour.
    ASSERT_EQ(ui.FileWindows.size(), 1u);
    EXPECT_EQ(ui.FileWindows[0].Patterns, std::vector<std::string>{"*.*"});
  }
}

}  // namespace
}  // namespace zaltro
