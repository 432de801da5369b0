// The mission editor, the secret level window and the chooser as a user drives them:
// clicks, double clicks and typing on the offscreen platform.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "mission/extended_keys.h"
#include "mission/mission_editor.h"
#include "mission/mission_file.h"
#include "app/mission_commands.h"
#include "gui/mission_window.h"
#include "gui/secret_window.h"
#include "gui/txb_pick_window.h"
#include "scripted_ui.h"
#include "dialog_driving.h"
#include "temp_home.h"
#include "gui/tile.h"

namespace zaltro {
namespace {

using gui_test::Child;
using gui_test::Screenshot;
using test::RecordedMessage;
using test::ScriptedUi;
using Strings = std::vector<std::string>;

// Builds an archive entry as though it had been read from a hog. Name is a fixed array: it is
// zeroed first so a short name is padded with NULs, and at most HogNameSize bytes are copied, so a
// longer name is cut there while Listed keeps it whole.
HogEntry Entry(const std::string& name) {
  HogEntry e;
  e.Name.fill('\0');
  std::memcpy(e.Name.data(), name.data(), std::min<size_t>(name.size(), HogNameSize));
  e.Listed = name;
  e.Source = InsideHogMarker;
  return e;
}

// Leaves the mission at its defaults and fills only the entry list, so an editor opened on the
// result has to work out its levels and game version from the entry names.
AppState ArchiveOf(const Strings& names) {
  AppState s;
  for (const auto& n : names) s.Entries.push_back(Entry(n));
  return s;
}

// A complete Descent 1 mission for tests that need briefing and ending enabled, since those
// controls are disabled for Descent 2. The entries supply what the choosers offer: x.rdl as a
// level to add, and brief.txb and brief.txt as two text files that differ only in extension.
AppState Descent1Mission() {
  AppState s;
  s.Mission.Present = true;
  s.Mission.Version = 1;
  s.Mission.Name = "Old";
  s.Mission.Type = "normal";
  s.Mission.Briefing = "brief";
  s.Mission.Ending = "endit";
  // The count is stored apart from the list, so change both together.
  s.Mission.NumLevels = 3;
  s.Mission.Levels = {"one.rdl", "two.rdl", "three.rdl"};
  ResetMissionExtras(s.Mission.Extras);
  s.Mission.Present = true;
  s.Entries = {Entry("one.rdl"), Entry("brief.txb"), Entry("brief.txt"), Entry("x.rdl")};
  return s;
}

// Returns the rows in display order, so comparing the result checks order as well as content.
Strings Items(QListWidget* list) {
  Strings out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
  return out;
}

// ASSERT_NE returns from this helper only, not from the test that called it. After a failed lookup
// the test is marked as failed but carries on with its next statement.
void Click(QWidget* window, const char* name) {
  QWidget* w = Child<QWidget>(window, name);
  ASSERT_NE(w, nullptr);
  // Check boxes and option buttons take clicks on their box and caption only.
  const bool box = qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
  // For a check box or option button the click lands 6 pixels from the left edge, on the box
  // itself. The middle of a wide control with a short caption could fall outside the part that
  // reacts.
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier,
                    QPoint(box ? 6 : w->width() / 2, w->height() / 2));
}

// visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to the
// list, whose frame would shift it. The row must exist and be scrolled into view, or the point
// misses it.
void ClickRow(QListWidget* list, int row) {
  const QRect r = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

// Sends a plain click before the double click, so the row is already selected when the double
// click arrives. The rectangle is read once, before either of them.
void DoubleClickRow(QListWidget* list, int row) {
  const QRect r = list->visualItemRect(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

// Runs action on the next modal window of type T once it is up (from inside its exec).
template <typename T>
void WhenModal(std::function<void(T*)> action) {
  // The zero timer fires from the next event loop to run, which is the one inside the modal
  // window's exec. Call this before the click that opens the window, because that click does not
  // return until the window has closed.
  QTimer::singleShot(0, [action] {
    // qobject_cast gives null both when no modal window is up and when the one on top is of
    // another type; in either case the wait goes on.
    if (T* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
      action(w);
      return;
    }
    // Queues itself again and so polls on each pass of the event loop until a T appears. Pair each
    // call with an action that really opens such a window, or the polling goes on for as long as
    // events are processed.
    WhenModal<T>(action);
  });
}

// Saves what a window looks like when ZALTRO_SCREENSHOT_DIR names a folder.
// The editor under test, shown but not modal, with scripted secondary windows.
struct Editor {
  // Replaces the real chooser with a function that answers from picks, one per call, where an
  // empty string stands for Cancel. The function holds this, so an Editor must stay where it was
  // built, and state must outlive it because the window works on it by reference.
  explicit Editor(AppState& state, bool tiled = false)
      : window(nullptr, state, ui, tiled,
               [this](AppState& s, const std::string& prompt) {
                 prompts.push_back(prompt);
                 // PickerText carries the kind of list into the chooser and the answer back out,
                 // so the kind has to be recorded before the next line but one overwrites it.
                 modes.push_back(s.PickerText);
                 // A call with no pick left fails the test but still answers like Cancel, so the
                 // window under test can carry on.
                 EXPECT_FALSE(picks.empty()) << "chooser not expected";
                 s.PickerText = picks.empty() ? "" : picks.front();
                 if (!picks.empty()) picks.erase(picks.begin());
               }) {
    // Uses show and not exec, so control returns to the test. Clicks need a window that is laid
    // out and exposed, hence the wait. It is an EXPECT because the fatal ASSERT macros cannot be
    // used in a constructor.
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // Members are built in declaration order and destroyed in reverse. ui and the three vectors must
  // stay above window, which holds ui and calls the chooser function that fills them.
  ScriptedUi ui;
  Strings picks, prompts, modes;
  MissionWindow window;

  template <typename T>
  T* Get(const char* name) { return Child<T>(&window, name); }
  // QAbstractButton is the common base of check boxes and option buttons, so one helper reads
  // both.
  bool Checked(const char* name) { return Get<QAbstractButton>(name)->isChecked(); }
  bool Enabled(const char* name) { return Get<QWidget>(name)->isEnabled(); }
  // Looks for a line edit of that name first and falls back to a label, so tests can read either
  // kind by name.
  std::string Text(const char* name) {
    if (auto* box = window.findChild<QLineEdit*>(name)) return box->text().toStdString();
    return Get<QLabel>(name)->text().toStdString();
  }
};

const char* const TextBoxes[] = {"Txt_Name",  "txt_author", "txt_web_site",   "Txt_email",
                                 "Txt_date",  "txt_editor", "txt_build_time", "txt_revision"};
// Object names are matched with their case, so the mix of chk_ and Chk_ has to agree exactly with
// the names set in the window.
const char* const ExtraChecks[] = {"chk_normal",   "chk_anarchy",  "Chk_ranarchy", "chk_coop",
                                   "chk_flag",     "Chk_hoard",    "chk_textures", "chk_robots",
                                   "chk_music",    "chk_multi",    "Chk_feedback"};

TEST(MissionWindow, NewMissionDefaults) {
  AppState state = ArchiveOf({"a.rl2", "b.rdl", "c.txb"});
  Editor ed(state);
  EXPECT_EQ(ed.window.windowTitle(), "Mission Editor");
  // Both level extensions are listed whatever the version, and c.txb is left out.
  EXPECT_EQ(Items(ed.Get<QListWidget>("Lst_Levels")), (Strings{"a.rl2", "b.rdl"}));
  EXPECT_EQ(Items(ed.Get<QListWidget>("Lst_Secret")), Strings{});
  // The option buttons count from 0 while Mission.Version counts from 1: Opt_Version_0 is version
  // 1 (Descent 1) and Opt_Version_1 is version 2 (Descent 2).
  EXPECT_FALSE(ed.Checked("Opt_Version_0"));
  EXPECT_TRUE(ed.Checked("Opt_Version_1"));
  EXPECT_TRUE(ed.Enabled("Chk_Vertigo"));
  EXPECT_FALSE(ed.Checked("Chk_Vertigo"));
  for (const char* name : {"Chk_Brief", "Chk_Ending"}) {
    EXPECT_FALSE(ed.Enabled(name)) << name;
    EXPECT_FALSE(ed.Checked(name)) << name;
  }
  EXPECT_FALSE(ed.Enabled("Txt_Briefing"));
  EXPECT_EQ(ed.Text("Txt_Briefing"), "No briefing");
  EXPECT_EQ(ed.Text("Txt_Ending"), "No ending");
  EXPECT_TRUE(ed.Checked("Opt_Type_0"));
  EXPECT_EQ(ed.Text("Txt_Name"), "Untitled Mission");
  EXPECT_EQ(ed.Text("txt_editor"), "Zaltro v1.3");
  EXPECT_EQ(ed.Text("Txt_date"), TodayDate());
  // Three of the eleven boxes start checked. Testing all of them against that rule also catches
  // one that is on by mistake.
  for (const char* name : ExtraChecks) {
    const bool on = std::string(name) == "chk_normal" || std::string(name) == "chk_anarchy" ||
                    std::string(name) == "Chk_feedback";
    EXPECT_EQ(ed.Checked(name), on) << name;
  }
}

// Every extended key has its control, named, captioned and limited as its line of the key
// list says, and the control edits that key's member of the editor: a key added to the list
// without a place in the window fails here.
TEST(MissionWindow, EveryExtendedKeyHasItsControl) {
  AppState state = ArchiveOf({"a.rdl"});
  Editor ed(state);
  std::vector<QString> captions;
  // Caption labels are looked up by their text, so all label texts are collected once and each
  // text key is then searched for among them.
  for (const QLabel* label : ed.window.findChildren<QLabel*>()) captions.push_back(label->text());
  for (const ExtendedKey& k : ExtendedKeys()) {
    SCOPED_TRACE(k.Key);
    if (k.Kind == ExtendedKeyKind::Flag) {
      auto* box = ed.Get<QCheckBox>(k.ControlName);
      EXPECT_EQ(box->text(), k.Caption);
      // EditorFlag is a pointer to member, so this reads the very field the key list names.
      // Comparing with the value before the click makes the check work for keys that start on as
      // well as for those that start off.
      const bool before = ed.window.Editor().*k.EditorFlag;
      box->click();
      EXPECT_EQ(ed.window.Editor().*k.EditorFlag, !before);
      EXPECT_EQ(box->isChecked(), !before);
    } else {
      auto* box = ed.Get<QLineEdit>(k.ControlName);
      EXPECT_NE(std::find(captions.begin(), captions.end(), QString(k.Caption)), captions.end());
      EXPECT_EQ(box->maxLength(), k.TextLimit);
      box->setFocus();
      // Puts the cursor at the end with nothing selected, so the Q is appended to any default:
      // "Zaltro v1.3" becomes "Zaltro v1.3Q". The last check then also shows that the default
      // leaves room under the limit.
      box->end(false);
      QTest::keyClicks(box, "Q");
      EXPECT_EQ(ed.window.Editor().*k.EditorText, box->text().toStdString());
      EXPECT_EQ(box->text().right(1), "Q");
    }
  }
}

// With no level in the archive there is no extension to tell the version from, and the editor
// settles on Descent 2.
TEST(MissionWindow, NoLevelEntriesMeansDescent2) {
  AppState state = ArchiveOf({"x.txb"});
  Editor ed(state);
  EXPECT_EQ(ed.Get<QListWidget>("Lst_Levels")->count(), 0);
  EXPECT_TRUE(ed.Checked("Opt_Version_1"));
}

TEST(MissionWindow, FromADescent1ModelAndTheVersionSwitch) {
  AppState state = Descent1Mission();
  Editor ed(state);
  EXPECT_TRUE(ed.Checked("Opt_Version_0"));
  EXPECT_FALSE(ed.Enabled("Chk_Vertigo"));
  EXPECT_TRUE(ed.Checked("Chk_Brief"));
  EXPECT_TRUE(ed.Enabled("Txt_Briefing"));
  EXPECT_EQ(ed.Text("Txt_Briefing"), "brief");
  EXPECT_EQ(ed.Text("Txt_Ending"), "endit");

  // Switching to Descent 2 unchecks and disables both boxes, so Okay stores empty names even
  // though the model came in with "brief" and "endit".
  Click(&ed.window, "Opt_Version_1");
  EXPECT_TRUE(ed.Checked("Opt_Version_1"));
  EXPECT_TRUE(ed.Enabled("Chk_Vertigo"));
  for (const char* name : {"Chk_Brief", "Chk_Ending"}) {
    EXPECT_FALSE(ed.Checked(name)) << name;
    EXPECT_FALSE(ed.Enabled(name)) << name;
  }
  EXPECT_FALSE(ed.Enabled("Txt_Briefing"));
  Click(&ed.window, "Btn_Okay");
  EXPECT_EQ(state.Mission.Version, 2);
  EXPECT_EQ(state.Mission.Briefing, "");
  EXPECT_EQ(state.Mission.Ending, "");
}

// What is stored follows the check box, not the label: the label still reads "brief" when Okay
// writes an empty briefing. The ending, left checked, is stored unchanged.
TEST(MissionWindow, UncheckingTheBriefingStoresNone) {
  AppState state = Descent1Mission();
  Editor ed(state);
  Click(&ed.window, "Chk_Brief");
  EXPECT_FALSE(ed.Enabled("Txt_Briefing"));
  EXPECT_EQ(ed.Text("Txt_Briefing"), "brief");  // the label keeps its text
  Click(&ed.window, "Btn_Okay");
  EXPECT_EQ(state.Mission.Briefing, "");
  EXPECT_EQ(state.Mission.Ending, "endit");
}

TEST(MissionWindow, ChoosingTheBriefingAndEnding) {
  AppState state = Descent1Mission();
  Editor ed(state);
  // One answer for each of the three clicks below. "brief.txb" is shown without its extension,
  // "brief.txt" keeps it, and the empty answer leaves the earlier choice in place.
  ed.picks = {"brief.txb", "brief.txt", ""};
  Click(&ed.window, "Txt_Briefing");
  EXPECT_EQ(ed.Text("Txt_Briefing"), "brief");
  Click(&ed.window, "Txt_Ending");
  EXPECT_EQ(ed.Text("Txt_Ending"), "brief.txt");
  Click(&ed.window, "Txt_Ending");  // cancelled
  EXPECT_EQ(ed.Text("Txt_Ending"), "brief.txt");
  EXPECT_EQ(ed.prompts, (Strings{"Pick a TXB for your briefing", "Pick a TXB for your ending",
                                 "Pick a TXB for your ending"}));
  EXPECT_EQ(ed.modes, Strings(3, "TXB"));

  // A disabled label does not open the chooser.
  Click(&ed.window, "Chk_Ending");
  Click(&ed.window, "Txt_Ending");
  EXPECT_EQ(ed.prompts.size(), 3u);

  Click(&ed.window, "Btn_Okay");
  EXPECT_EQ(state.Mission.Briefing, "brief");
  EXPECT_EQ(state.Mission.Ending, "");
}

// The briefing and ending labels are reached with Tab and chosen with Space or Enter, so
// the files can be chosen without a mouse; a disabled label is passed over.
TEST(MissionWindow, BriefingAndEndingFromTheKeyboard) {
  AppState state = Descent1Mission();
  Editor ed(state);
  // The answers are the reverse of the mouse test, so the .txt file goes to the briefing and the
  // .txb file, shown as "brief", to the ending.
  ed.picks = {"brief.txt", "brief.txb"};
  auto* check = ed.Get<QWidget>("Chk_Brief");
  check->setFocus(Qt::TabFocusReason);
  // Keys go to whichever widget has the focus at that moment, so focusWidget is asked again for
  // each key. The asserts after each Tab stop the test before a key could go to the wrong control.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), ed.Get<QWidget>("Txt_Briefing"));
  Screenshot(&ed.window, "mission-briefing-focus");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  EXPECT_EQ(ed.Text("Txt_Briefing"), "brief.txt");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), ed.Get<QWidget>("Chk_Ending"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), ed.Get<QWidget>("Txt_Ending"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(ed.Text("Txt_Ending"), "brief");
  EXPECT_EQ(ed.prompts, (Strings{"Pick a TXB for your briefing", "Pick a TXB for your ending"}));
  EXPECT_TRUE(ed.window.isVisible());  // Enter chose the file; it did not press Okay

  Click(&ed.window, "Chk_Ending");  // the ending label is disabled now
  check->setFocus(Qt::TabFocusReason);
  // Three Tabs from Chk_Brief used to pass Txt_Briefing and Chk_Ending and stop on Txt_Ending.
  // With that label disabled the third one has to land somewhere else.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_NE(QApplication::focusWidget(), ed.Get<QWidget>("Txt_Ending"));
}

TEST(MissionWindow, BriefingPickedInTheRealChooser) {
  AppState state = Descent1Mission();
  ScriptedUi ui;
  // No chooser function is passed here, so the window opens its own TxbPickWindow.
  MissionWindow window(nullptr, state, ui, false);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  Strings offered;
  // Has to be queued before the click below, which blocks inside the chooser until the double
  // click closes it. The rows are copied to offered while the chooser is open, because its list
  // may be gone afterwards.
  WhenModal<TxbPickWindow>([&offered](TxbPickWindow* pick) {
    auto* list = pick->findChild<QListWidget*>("Lst_Txb");
    offered = Items(list);
    EXPECT_EQ(pick->findChild<QLabel*>("Lbl_Caption")->text(), "Pick a TXB for your briefing");
    DoubleClickRow(list, 0);
  });
  Click(&window, "Txt_Briefing");
  EXPECT_EQ(offered, (Strings{"brief.txb", "brief.txt"}));
  EXPECT_EQ(window.findChild<QLabel*>("Txt_Briefing")->text(), "brief");
}

// Checking the box enables the label but chooses no file, and Okay must then store an empty name,
// just as for an unchecked box. The single .rdl entry is what makes this a version 1 mission.
TEST(MissionWindow, CheckedWithoutAFileStoresNone) {
  AppState state = ArchiveOf({"a.rdl"});
  Editor ed(state);
  Click(&ed.window, "Chk_Brief");
  EXPECT_TRUE(ed.Checked("Chk_Brief"));
  EXPECT_TRUE(ed.Enabled("Txt_Briefing"));
  Click(&ed.window, "Btn_Okay");
  EXPECT_EQ(state.Mission.Version, 1);
  EXPECT_EQ(state.Mission.Briefing, "");
}

TEST(MissionWindow, EditorTextRule) {
  const struct {
    const char* typed;  // nullptr: leave the default
    // A text that already contains the program's name is stored as it is, and case does not
    // matter, so "ZALTRO tools" stays. Any other text gets the name appended: "MyEditor" becomes
    // "MyEditor, Zaltro".
    const char* stored;
  } cases[] = {{nullptr, "Zaltro v1.3"}, {"MyEditor", "MyEditor, Zaltro"},
               {"ZALTRO tools", "ZALTRO tools"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    AppState state = ArchiveOf({"a.rl2"});
    Editor ed(state);
    if (c.typed) {
      auto* box = ed.Get<QLineEdit>("txt_editor");
      // The box opens with the default text, so it is selected for the typing to replace it.
      box->selectAll();
      QTest::keyClicks(box, c.typed);
    }
    Click(&ed.window, "Btn_Okay");
    EXPECT_EQ(state.Mission.Extras.Editor, c.stored);
  }
}

TEST(MissionWindow, SemicolonsAreDiscardedInEveryTextBox) {
  AppState state = ArchiveOf({});
  Editor ed(state);
  for (const char* name : TextBoxes) {
    auto* box = ed.Get<QLineEdit>(name);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "a;b;");
    EXPECT_EQ(box->text(), "ab") << name;
  }
  Click(&ed.window, "Btn_Okay");
  const MissionExtrasRecord& x = state.Mission.Extras;
  EXPECT_EQ(state.Mission.Name, "ab");
  // Six fields of "ab" joined give twelve characters, so one field that kept a semicolon or was
  // not stored breaks the match. Editor is checked on its own because it gains the suffix.
  EXPECT_EQ(x.Author + x.WebSite + x.Email + x.Date + x.BuildTime + x.Revision, "abababababab");
  EXPECT_EQ(x.Editor, "ab, Zaltro");
}

// The limit applies to typing only: 70 characters typed leave 60 in the e-mail box and 80 leave 69
// in the web site box, while 75 read from the model are shown and stored whole. QLineEdit's own
// maxLength also cuts text set by code, so a change to how boxes are filled can break this.
TEST(MissionWindow, TypingStopsAtTheLimitButReadTextIsKept) {
  AppState state = Descent1Mission();
  const std::string longAuthor(75, 'a');
  state.Mission.Extras.Author = longAuthor;
  Editor ed(state);
  EXPECT_EQ(ed.Text("txt_author"), longAuthor);
  auto* email = ed.Get<QLineEdit>("Txt_email");
  QTest::keyClicks(email, QString(70, 'e'));
  EXPECT_EQ(email->text().size(), 60);
  auto* web = ed.Get<QLineEdit>("txt_web_site");
  QTest::keyClicks(web, QString(80, 'w'));
  EXPECT_EQ(web->text().size(), 69);
  Click(&ed.window, "Btn_Okay");
  EXPECT_EQ(state.Mission.Extras.Author, longAuthor);
}

TEST(MissionWindow, EightBitTextSurvives) {
  AppState state = Descent1Mission();
  // Each byte stands for the code point of the same number, as in Latin-1: 0xE9 is U+00E9 and 0x80
  // is U+0080. The 0x80 matters because Windows-1252 would map it to another character.
  state.Mission.Name = "Caf\xe9 \xff\x80";
  // A hex escape takes in every hex digit that follows it. Here v ends it; a name with a letter
  // from a to f at that spot would need the literal split.
  state.Mission.Levels[0] = "l\xe9vel.rdl";
  Editor ed(state);
  EXPECT_EQ(ed.Get<QLineEdit>("Txt_Name")->text(), QString::fromUtf8("Caf\u00e9 \u00ff\u0080"));
  Click(&ed.window, "Btn_Okay");
  EXPECT_EQ(state.Mission.Name, "Caf\xe9 \xff\x80");
  EXPECT_EQ(state.Mission.Levels[0], "l\xe9vel.rdl");
}

TEST(MissionWindow, CoopTypeIsShownAsNormalAndKept) {
  AppState state = Descent1Mission();
  // There is no option button for this type, so the first one is shown checked. Okay must keep
  // "coop" as long as the user has not picked another type.
  state.Mission.Type = "coop";
  Editor ed(state);
  EXPECT_TRUE(ed.Checked("Opt_Type_0"));
  Click(&ed.window, "Btn_Okay");
  EXPECT_EQ(state.Mission.Type, "coop");

  AppState other = Descent1Mission();
  Editor ed2(other);
  Click(&ed2.window, "Opt_Type_1");
  Click(&ed2.window, "Btn_Okay");
  EXPECT_EQ(other.Mission.Type, "anarchy");
}

TEST(MissionWindow, LevelButtons) {
  AppState state = Descent1Mission();
  Editor ed(state);
  auto* list = ed.Get<QListWidget>("Lst_Levels");
  // The steps run on one list, so each starts from the order the previous one left. For example,
  // row 2 of two, one, three moved up gives two, three, one with row 1 selected. Inserting or
  // reordering steps changes the expected results after them.
  const struct {
    int row;  // -1: no selection
    const char* button;
    Strings after;
    int selectedAfter;
  } steps[] = {
      {0, "Btn_LevUp", {"one.rdl", "two.rdl", "three.rdl"}, 0},
      {2, "Btn_LevDown", {"one.rdl", "two.rdl", "three.rdl"}, 2},
      {0, "Btn_LevDown", {"two.rdl", "one.rdl", "three.rdl"}, 1},
      {2, "Btn_LevUp", {"two.rdl", "three.rdl", "one.rdl"}, 1},
      {-1, "Btn_Remove", {"two.rdl", "three.rdl", "one.rdl"}, -1},
      {1, "Btn_Remove", {"two.rdl", "one.rdl"}, -1},
      {-1, "Btn_LevUp", {"two.rdl", "one.rdl"}, -1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.button) + " on " + std::to_string(s.row));
    if (s.row >= 0) ClickRow(list, s.row);
    else list->clearSelection();
    Click(&ed.window, s.button);
    EXPECT_EQ(Items(list), s.after);
    // clearSelection leaves the current row set, so currentRow alone would report a row that is no
    // longer selected. Only a current item that is also selected counts.
    const int selected = list->currentItem() && list->currentItem()->isSelected()
                             ? list->currentRow()
                             : -1;
    EXPECT_EQ(selected, s.selectedAfter);
  }
  // The second Add gets an empty answer, so it asks again but adds nothing.
  ed.picks = {"x.rdl", ""};
  Click(&ed.window, "Btn_Add");
  Click(&ed.window, "Btn_Add");
  EXPECT_EQ(Items(list), (Strings{"two.rdl", "one.rdl", "x.rdl"}));
  EXPECT_EQ(ed.prompts, Strings(2, "Pick a level to add"));
  EXPECT_EQ(ed.modes, Strings(2, "Levels"));
}

TEST(MissionWindow, Descent1SecretLevelWithThreeLevels) {
  AppState state = Descent1Mission();
  Editor ed(state);
  auto* levels = ed.Get<QListWidget>("Lst_Levels");
  auto* secrets = ed.Get<QListWidget>("Lst_Secret");
  DoubleClickRow(levels, 2);
  EXPECT_EQ(Items(levels), (Strings{"one.rdl", "two.rdl"}));
  // The number is that of the level just before the one turned secret: row 2 gives 2, and row 1
  // further down gives 1. A line made this way has a space after the comma, unlike lines read from
  // the model.
  EXPECT_EQ(Items(secrets), (Strings{"three.rdl, 2"}));
  // Two normal levels are left, and taking another would leave one, so the window refuses and both
  // lists stay as they were.
  DoubleClickRow(levels, 0);
  EXPECT_EQ(Items(levels), (Strings{"one.rdl", "two.rdl"}));
  EXPECT_EQ(ed.ui.Messages,
            (std::vector<RecordedMessage>{
                {"You need at least two normal levels to have a secret level in Descent 1", mb::Ok,
                 "Too Few Levels"}}));

  // Back again: just after level 2, and the level put back is the one selected.
  ClickRow(levels, 0);
  DoubleClickRow(secrets, 0);
  EXPECT_EQ(Items(levels), (Strings{"one.rdl", "two.rdl", "three.rdl"}));
  EXPECT_EQ(secrets->count(), 0);
  EXPECT_EQ(levels->currentRow(), 2);
  EXPECT_TRUE(levels->item(2)->isSelected());

  DoubleClickRow(levels, 1);
  Click(&ed.window, "Btn_Okay");
  ASSERT_EQ(state.Mission.NumSecrets, 1);
  EXPECT_EQ(state.Mission.Secrets[0].Name, "two.rdl");
  EXPECT_EQ(state.Mission.Secrets[0].FromLevel, 1);
  EXPECT_EQ(state.Mission.Levels, (Strings{"one.rdl", "three.rdl"}));
}

TEST(MissionWindow, EditReportsTheUsedNumberAndAsksAgain) {
  AppState state = Descent1Mission();
  state.Mission.NumSecrets = 2;
  state.Mission.Secrets = {{"s1.rdl", 2}, {"s2.rdl", 5}};
  ScriptedUi ui;
  MissionWindow window(nullptr, state, ui, false);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* secrets = window.findChild<QListWidget*>("Lst_Secret");
  ClickRow(secrets, 0);

  // Shown: "s1.rdl" from 2. Okay unchanged (its own number), then 5 (the other's), then 3.
  std::vector<std::pair<QString, QString>> shown;
  // Declared before it is assigned because the lambda names it to queue itself again. It captures
  // locals by reference, which holds because every call happens inside the Click on Btn_Edit
  // below.
  std::function<void(SecretLevelWindow*)> answer;
  // An empty string means pressing Okay without typing. The first answer is therefore 2, which is
  // refused because the level's own present number counts as used; 5 belongs to s2.rdl and is
  // refused too; 3 is free and ends the loop.
  const QString typed[] = {"", "5", "3"};
  int step = 0;
  answer = [&](SecretLevelWindow* w) {
    // Recorded before anything is typed, so it shows that each new window starts again from "2"
    // and not from the refused answer.
    shown.emplace_back(w->findChild<QLabel*>("Lbl_LevelName")->text(),
                       w->findChild<QLineEdit*>("Txt_Position")->text());
    auto* box = w->findChild<QLineEdit*>("Txt_Position");
    if (!typed[step].isEmpty()) {
      box->selectAll();
      QTest::keyClicks(box, typed[step]);
    }
    ++step;
    // step has already been raised, so this queues an answer for the second and third windows
    // only. Queuing one more would leave it waiting for a window that never opens.
    if (step < 3) WhenModal<SecretLevelWindow>(answer);
    QTest::keyClick(box, Qt::Key_Return);  // Okay is the default button
  };
  WhenModal<SecretLevelWindow>(answer);
  Click(&window, "Btn_Edit");
  EXPECT_EQ(step, 3);
  const std::pair<QString, QString> old{"s1.rdl", "2"};
  EXPECT_EQ(shown, (std::vector<std::pair<QString, QString>>(3, old)));
  const RecordedMessage used{"Secret level is already accessed from that level", mb::Ok, "Error"};
  EXPECT_EQ(ui.Messages, (std::vector<RecordedMessage>{used, used}));
  EXPECT_EQ(Items(secrets), (Strings{"s1.rdl,3", "s2.rdl,5"}));
}

TEST(MissionWindow, EditCancelledByEscOrCloseBox) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Esc");
    AppState state = Descent1Mission();
    state.Mission.NumSecrets = 1;
    state.Mission.Secrets = {{"s1.rdl", 2}};
    ScriptedUi ui;
    MissionWindow window(nullptr, state, ui, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ClickRow(window.findChild<QListWidget*>("Lst_Secret"), 0);
    // Types a free number and then leaves without Okay, so an unchanged "s1.rdl,2" shows that the
    // 9 was dropped rather than refused. No message may appear either.
    WhenModal<SecretLevelWindow>([closeBox](SecretLevelWindow* w) {
      auto* box = w->findChild<QLineEdit*>("Txt_Position");
      box->selectAll();
      QTest::keyClicks(box, "9");
      if (closeBox)
        w->close();
      else
        QTest::keyClick(box, Qt::Key_Escape);
    });
    Click(&window, "Btn_Edit");
    EXPECT_TRUE(ui.Messages.empty()) << ui.Transcript();
    EXPECT_EQ(Items(window.findChild<QListWidget*>("Lst_Secret")), (Strings{"s1.rdl,2"}));
  }
}

TEST(MissionWindow, EditWithoutSecretLevels) {
  AppState state = Descent1Mission();
  Editor ed(state);
  Click(&ed.window, "Btn_Edit");
  ASSERT_EQ(ed.ui.Messages.size(), 1u);
  EXPECT_EQ(ed.ui.Messages[0].Title, "No Levels to Edit");
  EXPECT_EQ(ed.ui.Messages[0].Flags, mb::IconInformation);
}

// Makes the same edits four times and leaves by a different way each time. Only Okay may touch the
// state, the changed flag or the table; the other three must leave even the hoard setting empty.
TEST(MissionWindow, OkayStoresAndCancelLeavesEverything) {
  enum How { Okay, Cancel, Esc, CloseBox };
  for (const How how : {Okay, Cancel, Esc, CloseBox}) {
    SCOPED_TRACE(how);
    AppState state = ArchiveOf({"a.rl2", "b.rl2"});
    state.Mission.Present = false;
    Editor ed(state);
    auto* name = ed.Get<QLineEdit>("Txt_Name");
    name->selectAll();
    QTest::keyClicks(name, "Mine");
    Click(&ed.window, "Chk_Vertigo");
    Click(&ed.window, "Chk_hoard");
    // Turns b.rl2 into a secret level and leaves a single normal one. That is allowed here because
    // the .rl2 entries make this a Descent 2 mission; the two-level minimum is for Descent 1.
    DoubleClickRow(ed.Get<QListWidget>("Lst_Levels"), 1);
    switch (how) {
      case Okay: Click(&ed.window, "Btn_Okay"); break;
      case Cancel: Click(&ed.window, "Btn_Cancel"); break;
      // The key goes to the text box that was typed in, so this also checks that the box lets Esc
      // through to the window.
      case Esc: QTest::keyClick(name, Qt::Key_Escape); break;
      case CloseBox: ed.window.close(); break;
    }
    EXPECT_FALSE(ed.window.isVisible());
    if (how == Okay) {
      EXPECT_EQ(ed.window.result(), QDialog::Accepted);
      EXPECT_TRUE(state.HogChanged);
      EXPECT_TRUE(state.Mission.Present);
      EXPECT_EQ(MissionIndicatorText(state), "Yes");
      EXPECT_EQ(ed.ui.TableChanges, 1);
      EXPECT_EQ(state.Mission.Name, "Mine");
      EXPECT_TRUE(state.Mission.Vertigo);
      EXPECT_EQ(state.Mission.Extras.Hoard, "yes");
      EXPECT_EQ(state.Mission.Levels, (Strings{"a.rl2"}));
      ASSERT_EQ(state.Mission.Secrets.size(), 1u);
      EXPECT_EQ(state.Mission.Secrets[0].Name, "b.rl2");
      EXPECT_EQ(state.Mission.Secrets[0].FromLevel, 1);
    } else {
      EXPECT_EQ(ed.window.result(), QDialog::Rejected);
      EXPECT_FALSE(state.HogChanged);
      EXPECT_FALSE(state.Mission.Present);
      EXPECT_EQ(MissionIndicatorText(state), "No");
      EXPECT_EQ(ed.ui.TableChanges, 0);
      EXPECT_EQ(state.Mission.Name, "");
      EXPECT_TRUE(state.Mission.Levels.empty());
      EXPECT_EQ(state.Mission.Extras.Hoard, "");
    }
  }
}

TEST(MissionWindow, TiledBackgroundAndFrames) {
  for (const bool tiled : {false, true}) {
    SCOPED_TRACE(tiled ? "tiled" : "plain");
    AppState state = Descent1Mission();
    Editor ed(state, tiled);
    const QImage img = ed.window.grab().toImage();
    Screenshot(&ed.window, tiled ? "mission-tiled" : "mission");
    // A free spot near the bottom left corner, away from every control.
    const QPoint spot(3, ed.window.height() - 3);
    // The 8 by 8 tile repeats from the window's top left corner, so the remainders pick the tile
    // pixel. In a window 400 high the spot is (3, 397), which is tile pixel (3, 5).
    const QRgb expected = tiled ? TileImage().pixel(spot.x() % 8, spot.y() % 8) : qRgb(192, 192, 192);
    EXPECT_EQ(img.pixel(spot), expected);
    // Sunken frame of Txt_Name: black above and left, white below and right.
    const QRect g = ed.Get<QWidget>("Txt_Name")->geometry();
    EXPECT_EQ(img.pixel(g.x() - 1, g.y() + 5), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(g.x() + 5, g.y() - 2), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(g.x() + g.width() + 1, g.y() + 5), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(g.x() + 5, g.y() + g.height() + 2), qRgb(255, 255, 255));
    // Groove of the extended information: sunken outer rings, raised inner ones.
    const QRect m = ed.Get<QWidget>("shp_mnx")->geometry();
    EXPECT_EQ(img.pixel(m.x() - 4, m.y() + 40), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(m.x() - 1, m.y() + 40), qRgb(255, 255, 255));
  }
}

// ---- the chooser ----------------------------------------------------------------------

TEST(TxbPickWindow, ListsOkayDoubleClickAndCancel) {
  // a.RDL must count as a level although it is in capitals, and txtfile as a text file although it
  // has no extension.
  AppState state = ArchiveOf({"a.RDL", "b.rl2", "c.txb", "txtfile"});
  {
    // Set this before building the window, which picks the entries to list from it. After closing,
    // the same field holds the chosen name.
    state.PickerText = "Levels";
    TxbPickWindow pick(nullptr, state, "Pick a level to add");
    pick.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pick));
    EXPECT_EQ(pick.windowTitle(), "Mission Editor");
    EXPECT_FALSE(pick.windowFlags().testFlag(Qt::WindowSystemMenuHint));
    auto* list = pick.findChild<QListWidget*>("Lst_Txb");
    EXPECT_EQ(Items(list), (Strings{"a.RDL", "b.rl2"}));
    ClickRow(list, 0);
    Screenshot(&pick, "chooser");
    // Row 0 is still the current row after this, so Okay has to look at the selection and not at
    // the current row.
    list->clearSelection();
    Click(&pick, "Btn_Okay");  // nothing selected: stays open
    EXPECT_TRUE(pick.isVisible());
    EXPECT_EQ(state.PickerText, "Levels");
    ClickRow(list, 1);
    Click(&pick, "Btn_Okay");
    EXPECT_FALSE(pick.isVisible());
    EXPECT_EQ(pick.result(), QDialog::Accepted);
    EXPECT_EQ(state.PickerText, "b.rl2");
  }
  {
    state.PickerText = "TXB";
    TxbPickWindow pick(nullptr, state, "Pick a TXB for your ending");
    pick.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pick));
    auto* list = pick.findChild<QListWidget*>("Lst_Txb");
    EXPECT_EQ(Items(list), (Strings{"c.txb", "txtfile"}));
    // A double click does the work of selecting and pressing Okay in one go.
    DoubleClickRow(list, 1);
    EXPECT_FALSE(pick.isVisible());
    EXPECT_EQ(state.PickerText, "txtfile");
  }
  for (const bool esc : {false, true}) {
    state.PickerText = "TXB";
    TxbPickWindow pick(nullptr, state, "Pick a TXB for your briefing");
    pick.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pick));
    ClickRow(pick.findChild<QListWidget*>("Lst_Txb"), 0);
    if (esc)
      QTest::keyClick(&pick, Qt::Key_Escape);
    else
      Click(&pick, "Btn_Cancel");
    EXPECT_FALSE(pick.isVisible());
    // Leaving without a choice must clear the field. If "TXB" stayed in it, the editor would take
    // that for the name of a chosen file.
    EXPECT_EQ(state.PickerText, "");
  }
}

TEST(EditSecretWindow, MarkerAndAnswer) {
  enum How { Okay, Cancel, CloseBox };
  for (const How how : {Okay, Cancel, CloseBox}) {
    SCOPED_TRACE(how);
    // The position is passed with its leading space and must be shown exactly so. The byte 0xE9 in
    // the name is shown as U+00E9, as in the editor.
    SecretLevelWindow w(nullptr, "lev\xe9.rdl", " 4");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), "Edit Secret Level");
    EXPECT_EQ(w.findChild<QLabel*>("Lbl_LevelName")->text(), QString::fromUtf8("lev\u00e9.rdl"));
    auto* box = w.findChild<QLineEdit*>("Txt_Position");
    EXPECT_EQ(box->text(), " 4");
    if (how == Okay) Screenshot(&w, "secret");
    // The window opens with the number selected, so typing gives "12"; without the selection the
    // old text would remain in the answer.
    QTest::keyClicks(box, "12");  // replaces the selected number
    if (how == Okay) Click(&w, "Btn_Okay");
    if (how == Cancel) Click(&w, "Btn_Cancel");
    if (how == CloseBox) w.close();
    EXPECT_FALSE(w.isVisible());
    const SecretEditAnswer a = w.Answer();
    EXPECT_EQ(a.Canceled, how != Okay);
    // Cancel and the close box must look the same to the caller: marker "canceled" and an empty
    // position, with the typed 12 thrown away.
    EXPECT_EQ(w.Marker(), how == Okay ? "" : "canceled");
    EXPECT_EQ(a.Position, how == Okay ? "12" : "");
  }
}

// ---- end to end -----------------------------------------------------------------------

TEST(MissionWindowEndToEnd, OpenEditSaveReadBack) {
  test::TempHome home;
  const auto dir = home.Dir("game");
  const std::string hog = (dir / "mine.hog").string();
  test::WriteFile(hog, test::MakeHog({{"a.rl2", "AAAA"}, {"b.rl2", "BB"}, {"c.rl2", "C"},
                                            {"end.txb", "E"}}));
  AppState state;
  ScriptedUi ui;
  ASSERT_TRUE(LoadHog(state, ui, hog)) << ui.Transcript();
  LookForMission(state, ui);
  EXPECT_EQ(MissionIndicatorText(state), "No");
  ui.Messages.clear();

  {
    Editor ed(state);
    auto* name = ed.Get<QLineEdit>("Txt_Name");
    name->selectAll();
    // The semicolon is dropped while typing, which is why the file and the reopened editor show
    // "My Mission".
    QTest::keyClicks(name, "My; Mission");
    auto* date = ed.Get<QLineEdit>("Txt_date");
    date->selectAll();
    QTest::keyClicks(date, "12-24-2026");
    auto* author = ed.Get<QLineEdit>("txt_author");
    QTest::keyClicks(author, "Ann");
    Click(&ed.window, "Chk_Vertigo");
    Click(&ed.window, "Opt_Type_1");
    Click(&ed.window, "chk_coop");
    // Row 2 is c.rl2, reached from level 2, which gives the line "c.rl2,2" and leaves two normal
    // levels for num_levels.
    DoubleClickRow(ed.Get<QListWidget>("Lst_Levels"), 2);
    Click(&ed.window, "Btn_Okay");
  }
  EXPECT_TRUE(state.HogChanged);
  ASSERT_TRUE(SaveHog(state, ui)) << ui.Transcript();

  // The whole file is compared, so order, blank lines and CR LF endings all count. Vertigo shows
  // only in the first key being zname, and the values nobody touched, such as want_feedback, are
  // the editor's defaults.
  const std::string expected =
      "zname = My Mission\r\n"
      "type = anarchy\r\n"
      "num_levels = 2\r\n"
      "a.rl2\r\n"
      "b.rl2\r\n"
      "num_secrets = 1\r\n"
      "c.rl2,2\r\n"
      "\r\n"
      "author = Ann\r\n"
      "web_site = \r\n"
      "email = \r\n"
      "date = 12-24-2026\r\n"
      "\r\n"
      "custom_textures = no\r\n"
      "custom_robots = no\r\n"
      "custom_music = no\r\n"
      "\r\n"
      "normal = yes\r\n"
      "anarchy = yes\r\n"
      "robo_anarchy = no\r\n"
      "coop = yes\r\n"
      "capture_flag = no\r\n"
      "hoard = no\r\n"
      "\r\n"
      "editor = Zaltro v1.3\r\n"
      "build_time = \r\n"
      "revision = \r\n"
      "multi_author = no\r\n"
      "want_feedback = yes\r\n";
  // The mission file lies beside the archive under the same base name, and the Descent 2 version
  // gives it the extension .mn2. No .msn file may appear next to it.
  EXPECT_EQ(test::ReadFile(dir / "mine.mn2"), expected);
  EXPECT_FALSE(std::filesystem::exists(dir / "mine.msn"));

  // Read back, the editor shows what was stored.
  AppState again;
  ASSERT_TRUE(LoadHog(again, ui, hog)) << ui.Transcript();
  LookForMission(again, ui);
  EXPECT_EQ(MissionIndicatorText(again), "Yes");
  Editor ed(again);
  EXPECT_EQ(ed.Text("Txt_Name"), "My Mission");
  EXPECT_TRUE(ed.Checked("Opt_Version_1"));
  EXPECT_TRUE(ed.Checked("Chk_Vertigo"));
  EXPECT_TRUE(ed.Checked("Opt_Type_1"));
  EXPECT_TRUE(ed.Checked("chk_coop"));
  EXPECT_EQ(Items(ed.Get<QListWidget>("Lst_Levels")), (Strings{"a.rl2", "b.rl2"}));
  // Read from the file, the line has no space after the comma.
  EXPECT_EQ(Items(ed.Get<QListWidget>("Lst_Secret")), (Strings{"c.rl2,2"}));
}

}  // namespace
}  // namespace zaltro
