// Every window against its design, as tables: where each control stands and what it says,
// the caption, size and placing of each window, and the frames each paint step draws
// (style, thickness, around which control).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QTreeView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog_driving.h"
#include "app/hog_commands.h"
#include "gui/mission_window.h"
#include "gui/secret_window.h"
#include "gui/txb_pick_window.h"
#include "gui/version_window.h"
#include "scripted_ui.h"
#include "app/main_commands.h"
#include "gui/main_window.h"
#include "temp_home.h"
#include "gui/dialog_look.h"
#include "gui/frames.h"
#include "gui/input_window.h"
#include "gui/sort_window.h"
#include "gui/splash_window.h"
#include "gui/tile.h"

namespace zaltro {
namespace {

using gui_test::Child;
using test::ScriptedUi;

// Pixels are compared with these for exact equality. qRgb sets alpha to 255, which is also what
// QImage::pixel gives for an opaque pixel, so a blended or half-transparent edge does not match.
const QRgb White = qRgb(255, 255, 255);
const QRgb Black = qRgb(0, 0, 0);
const QRgb Ground = qRgb(192, 192, 192);

// The QAbstractButton cast covers push buttons and check boxes alike. Any other widget, or a null
// pointer, gives a null QString, which compares equal to an expected caption of "".
QString Caption(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  return {};
}

// Each window of the editor, made as its caller makes it, shown on the offscreen screen.
struct Windows {
  // Declared ahead of the windows, so that home, state and ui are destroyed after them: members go
  // in reverse order, and several windows are handed state or ui when they are made.
  test::TempHome home;
  AppState state;
  ScriptedUi ui;
  std::unique_ptr<MainWindow> main;
  std::unique_ptr<MissionWindow> mission;
  std::unique_ptr<SecretLevelWindow> secret;
  std::unique_ptr<TxbPickWindow> picker;
  std::unique_ptr<VersionWindow> version;
  std::unique_ptr<InputWindow> input;
  std::unique_ptr<SortWindow> sort;

  Windows() {
    main = std::make_unique<MainWindow>(state, home.Dir("prog").string());
    // The ring checks need this: a tile pattern could put black or white pixels just outside a
    // frame, and the edge test expects the exact Ground colour.
    main->findChild<QCheckBox*>("chk_tiled")->setChecked(false);  // frames on plain ground
    mission = std::make_unique<MissionWindow>(nullptr, state, ui, false);
    secret = std::make_unique<SecretLevelWindow>(nullptr, "secret.rdl", "2");
    state.PickerText = "Levels";
    picker = std::make_unique<TxbPickWindow>(nullptr, state, "Pick a level to add");
    version = std::make_unique<VersionWindow>(nullptr);
    // The layout tables look for these same strings: the first text becomes the label named
    // Caption, the second the window title. In the same way "secret.rdl" and "2" above come back
    // in Lbl_LevelName and Txt_Position.
    input = std::make_unique<InputWindow>(nullptr, "Rename file A.RDL", "Rename File", "A.RDL");
    sort = std::make_unique<SortWindow>(nullptr);
    for (QWidget* w : All()) {
      w->show();
      // EXPECT rather than ASSERT, because a fatal assertion contains a return that cannot be
      // compiled in a constructor. A window that is not exposed in time is reported and the others
      // are still shown.
      EXPECT_TRUE(QTest::qWaitForWindowExposed(w)) << w->objectName().toStdString();
    }
  }
  // The pointers are borrowed; the unique_ptr members keep ownership. The constructor may call
  // this only once every window is made, or the list would hold nulls. A new window must be added
  // here to be shown and to be found by Get.
  std::vector<QWidget*> All() const {
    return {main.get(), mission.get(), secret.get(), picker.get(),
            version.get(), input.get(), sort.get()};
  }
  // Finds a window by its objectName, so the names in the tables must match what the windows set,
  // including case. An unknown name records a failure and gives nullptr; callers then stop with
  // ASSERT_NE before using the pointer.
  QWidget* Get(const char* objectName) const {
    for (QWidget* w : All())
      if (w->objectName() == QLatin1String(objectName)) return w;
    ADD_FAILURE() << "no window " << objectName;
    return nullptr;
  }
};

// ---- the main window's layout table ----------------------------------------------------

TEST(MainWindowLayout, EveryControlOfTheLayoutTable) {
  test::TempHome home;
  AppState state;
  // This window is never shown, so its geometry and captions have to be right as soon as the
  // constructor returns.
  MainWindow window(state, home.Dir("prog").string());
  // Left, top, width, height in twips as designed; a width of -1 where the design gives
  // only the place. The parent is the picture box a control lies in.
  struct Place {
    const char* name;
    const char* parent;
    int left, top, width, height;
    // nullptr leaves the text unchecked, while "" demands an empty text, as for Lbl_FileSize.
    const char* caption;
  };
  const Place places[] = {
      {"Pic_Status", "frm_main", 0, 0, 7725, 385, nullptr},
      {"Label1", "Pic_Status", 120, 90, 735, 195, "File Name"},
      {"Lbl_HogName", "Pic_Status", 960, 90, 6555, 195, "Untitled.Hog"},
      {"lst_hog", "frm_main", 300, 720, 1515, 2760, nullptr},
      {"Label2", "frm_main", -1, -1, -1, -1, "Edit Contents"},
      {"Shp_Edit", "frm_main", 2340, 780, 1455, 2115, nullptr},
      {"Shp_Mission", "frm_main", 2340, 3000, 1455, 675, nullptr},
      {"Label6", "frm_main", 2400, 3060, -1, -1, "Mission file:"},
      {"Lbl_MsnExist", "frm_main", 3300, 3060, -1, -1, "No"},
      {"Label3", "frm_main", -1, -1, -1, -1, "Hog File"},
      {"Shp_File", "frm_main", 4140, 780, 1455, 2895, nullptr},
      {"Label8", "frm_main", -1, -1, -1, -1, "TXB files"},
      {"Shp_txb", "frm_main", 5940, 780, 1515, 1095, nullptr},
      {"Label9", "frm_main", -1, -1, -1, -1, "Files inside Hog"},
      {"shp_externTxb", "frm_main", 5940, 2100, 1515, 1095, nullptr},
      {"Label10", "frm_main", -1, -1, -1, -1, "Files outside Hog"},
      {"chk_tiled", "frm_main", 5940, 3420, 1515, 195, "Tiled background"},
      {"Pic_Info", "frm_main", 0, 3945, 7725, 375, nullptr},
      {"Label4", "Pic_Info", 60, 90, -1, -1, "Number of files"},
      {"Lbl_NumFiles", "Pic_Info", 1200, 90, -1, -1, "0"},
      {"Label5", "Pic_Info", 2100, 90, -1, -1, "Hog size"},
      {"Lbl_HogSize", "Pic_Info", 3060, 90, -1, -1, "3"},
      {"Label7", "Pic_Info", 4620, 90, -1, -1, "File size"},
      {"Lbl_FileSize", "Pic_Info", 5280, 90, -1, -1, ""},
  };
  for (const Place& p : places) {
    // Names the row in each failure below it. A failed ASSERT ends the whole test, so the rows
    // after a missing control are not examined.
    SCOPED_TRACE(p.name);
    QWidget* w = Child(&window, p.name);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->parentWidget(), nullptr);
    // x() and y() count from the parent widget, so a place means nothing until the parent is known
    // to be right. Lbl_HogName's left of 960, for example, is measured inside Pic_Status.
    EXPECT_EQ(w->parentWidget()->objectName(), QLatin1String(p.parent));
    // A -1 is raised to 0 just to keep it out of the conversion; the result for that side is not
    // used. Label6 (2400, 3060, -1, -1) is converted as (2400, 3060, 0, 0), and then only x and y
    // are compared.
    const QRect designed = FromTwips(std::max(p.left, 0), std::max(p.top, 0),
                                     std::max(p.width, 0), std::max(p.height, 0));
    if (p.left >= 0) {
      EXPECT_EQ(w->x(), designed.x());
    }
    if (p.top >= 0) {
      EXPECT_EQ(w->y(), designed.y());
    }
    if (p.width >= 0) {
      EXPECT_EQ(w->width(), designed.width());
    }
    if (p.height >= 0) {
      EXPECT_EQ(w->height(), designed.height());
    }
    if (p.caption) {
      EXPECT_EQ(Caption(w), QLatin1String(p.caption));
    }
    // A caption that does not fit its place is cut on the screen.
    if (p.caption && *p.caption && qobject_cast<QLabel*>(w)) {
      // Measures the text as one line in the label's own font. Empty captions are skipped, and so
      // is the check box, whose width also has to hold its indicator.
      EXPECT_LE(w->fontMetrics().horizontalAdvance(Caption(w)), w->width());
    }
  }
  auto* list = window.findChild<QTreeView*>("lst_hog");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);  // several entries at once
  EXPECT_EQ(window.windowTitle(), "Zaltro Hog Editor");
  // The size agrees with the strips in the table: both are 7725 wide, and Pic_Info ends at 3945 +
  // 375 = 4320.
  EXPECT_EQ(window.size(), FromTwips(0, 0, 7725, 4320).size());
}

// ---- captions, sizes and placing of the other windows ----------------------------------

TEST(WindowLayout, CaptionSizeCentringAndDefaultButtons) {
  Windows all;
  struct Facts {
    const char* window;
    const char* caption;
    int widthTwips, heightTwips;
    // With nullptr the default-button check is skipped for that row; it does not prove that the
    // window has none. For the mission editor the loop at the end of the test does that.
    const char* defaultButton;  // pressed by Enter; nullptr: none designed
    bool systemMenu;
  };
  const Facts facts[] = {
      {"Frm_Mission", "Mission Editor", 9480, 6165, nullptr, true},
      {"Frm_EditSecret", "Edit Secret Level", 4950, 1650, "Btn_Okay", true},
      {"Frm_TxbPick", "Mission Editor", 3765, 1980, "Btn_Okay", false},
      // Its design height and its own title strip (it has no window-manager frame).
      {"Frm_AskForVersion", "Which Descent?", 4170, 1395 + 270, nullptr, false},
      {"Frm_Input", "Rename File", 3840, 2325, "Btn_Ok", true},
  };
  const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
  for (const Facts& f : facts) {
    SCOPED_TRACE(f.window);
    QWidget* w = all.Get(f.window);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QLatin1String(f.caption));
    EXPECT_EQ(w->size(), FromTwips(0, 0, f.widthTwips, f.heightTwips).size());
    // Qt has no separate flag for a fixed size: setFixedSize sets the minimum and the maximum to
    // the same value.
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "fixed size";
    // frameGeometry includes any window-manager frame. The allowance is |dx| + |dy|, so a centre
    // one pixel off in both directions, as integer rounding can give, still passes with 1 + 1 = 2.
    EXPECT_LE((w->frameGeometry().center() - centre).manhattanLength(), 2) << "centred";
    // Compared with the expected value rather than just tested, so a system menu that should be
    // absent fails as well.
    EXPECT_EQ(w->windowFlags().testFlag(Qt::WindowSystemMenuHint), f.systemMenu);
    if (f.defaultButton) {
      auto* b = w->findChild<QPushButton*>(QLatin1String(f.defaultButton));
      ASSERT_NE(b, nullptr);
      EXPECT_TRUE(b->isDefault());
    }
  }
  // Enter in one of the mission editor's text boxes must not press Okay or any other button.
  for (QPushButton* b : all.mission->findChildren<QPushButton*>()) {
    // Both properties matter. In a QDialog a push button has autoDefault on unless it is switched
    // off, and Enter can press such a button even when none was made the default.
    EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->objectName().toStdString();
  }
}

TEST(WindowLayout, ControlsWithADesignedPlaceAndText) {
  Windows all;
  struct Place {
    const char* window;
    const char* control;
    // Here the four numbers go together: left alone decides whether the whole rectangle is
    // compared, so a row gives all of them or none.
    int left, top, width, height;  // twips; -1: not designed
    const char* caption;
  };
  const Place places[] = {
      {"Frm_Input", "Caption", 180, 240, 2055, 1395, "Rename file A.RDL"},
      {"Frm_Input", "Shape1", 2340, 180, 1275, 855, nullptr},
      {"Frm_Input", "Btn_Ok", 2400, 240, 1155, 315, "OK"},
      {"Frm_Input", "Btn_Cancel", 2400, 660, 1155, 315, "Cancel"},
      {"Frm_Sort", "Label1", 240, 240, 4035, 255, "How would you like the list sorted?"},
      {"Frm_Sort", "shp_frame", 60, 60, 4395, 1635, nullptr},
      {"Frm_Sort", "btn_Cancel", 3060, 780, 1215, 495, "Cancel"},
      {"Frm_EditSecret", "Label1", -1, -1, -1, -1, "Level Name"},
      {"Frm_EditSecret", "Lbl_LevelName", -1, -1, -1, -1, "secret.rdl"},
      {"Frm_EditSecret", "Label2", -1, -1, -1, -1, "Accessed from"},
      {"Frm_EditSecret", "Lbl_Editmsg", -1, -1, -1, -1,
       "Note: To add or remove a secret level, double click on the levels or secret levels list "
       "boxes respectivly on the mission editor window"},
      {"Frm_EditSecret", "Btn_Okay", -1, -1, -1, -1, "Okay"},
      {"Frm_EditSecret", "Btn_Cancel", -1, -1, -1, -1, "Cancel"},
      {"Frm_TxbPick", "Lbl_Caption", -1, -1, -1, -1, "Pick a level to add"},
      {"Frm_TxbPick", "Btn_Okay", -1, -1, -1, -1, "Okay"},
      {"Frm_TxbPick", "Btn_Cancel", -1, -1, -1, -1, "Cancel"},
      {"Frm_AskForVersion", "Label1", -1, -1, -1, -1,
       "Two mission files were found for this hog. One is for Descent 1 and the other is for "
       "Descent 2. Which Descent is this Hog file for?"},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(std::string(p.window) + " " + p.control);
    QWidget* window = all.Get(p.window);
    ASSERT_NE(window, nullptr);
    // The search starts from the row's own window because names repeat: Label1 is in the sort,
    // secret level and version windows, and Btn_Cancel is in several too.
    QWidget* w = Child(window, p.control);
    ASSERT_NE(w, nullptr);
    if (p.left >= 0) {
      EXPECT_EQ(w->geometry(), FromTwips(p.left, p.top, p.width, p.height));
    }
    if (p.caption) {
      EXPECT_EQ(Caption(w), QLatin1String(p.caption));
    }
  }
  // Read through the Qt property, so the test need not know the text box's class. The expected "2"
  // is the value the Windows constructor passed in.
  EXPECT_EQ(Child(all.secret.get(), "Txt_Position")->property("text").toString(), "2");
}

// ---- paint steps ------------------------------------------------------------------------

// The colours of ring i (1 = innermost) of a frame: on the left and top, and on the right
// and bottom.
std::pair<QRgb, QRgb> RingColours(int style, int thickness, int i) {
  // Here a is the left and top colour of the outermost ring and b is its opposite. RAISED and
  // RIDGE begin with white there, INSET and GROOVE with black.
  const bool whiteFirst = style == DDD_RAISED || style == DDD_RIDGE;
  const QRgb a = whiteFirst ? White : Black;
  const QRgb b = whiteFirst ? Black : White;
  // The one-way styles have the same colours in every ring, whatever the thickness.
  if (style == DDD_INSET || style == DDD_RAISED) return {a, b};
  const bool inner = i <= std::max(thickness, 2) / 2;
  // GROOVE and RIDGE swap colours halfway. For GROOVE with thickness 4, rings 1 and 2 are white on
  // the left and top and black on the right and bottom; rings 3 and 4 are the reverse. With an odd
  // thickness of 3 the half is 3 / 2 = 1, so one ring is inner and two are outer.
  return inner ? std::make_pair(b, a) : std::make_pair(a, b);
}

// The two-way styles need a ring for each half, so a thickness of 1 still counts as 2. The same
// minimum stands in RingColours, and the two must change together.
int Rings(int style, int thickness) {
  return style == DDD_GROOVE || style == DDD_RIDGE ? std::max(thickness, 2) : thickness;
}

// One expected frame. The control is looked up from the window even when strip is set; strip only
// chooses the widget whose picture is examined and whose coordinates are used.
struct FrameStep {
  const char* window;
  const char* control;  // nullptr: the frame along the window's (or strip's) edge
  const char* strip;    // the picture box the frame is drawn in; nullptr: the window
  int style, thickness;
};

// Used by PrintToString in the trace message, which finds it because it is in the same namespace
// as FrameStep. Null names are replaced since streaming a null char pointer is undefined.
std::ostream& operator<<(std::ostream& os, const FrameStep& s) {
  return os << s.window << " " << (s.control ? s.control : "(edge)") << " in "
            << (s.strip ? s.strip : "window") << " style " << s.style << " thickness "
            << s.thickness;
}

const FrameStep FrameSteps[] = {
    {"frm_main", "lst_hog", nullptr, DDD_INSET, 2},
    {"frm_main", "Shp_File", nullptr, DDD_INSET, 2},
    {"frm_main", "Shp_Edit", nullptr, DDD_INSET, 2},
    {"frm_main", "Btn_Exit", nullptr, DDD_INSET, 2},
    {"frm_main", "Shp_Mission", nullptr, DDD_INSET, 2},
    {"frm_main", "Lbl_MsnExist", nullptr, DDD_INSET, 1},
    {"frm_main", "Shp_txb", nullptr, DDD_INSET, 2},
    {"frm_main", "shp_externTxb", nullptr, DDD_INSET, 2},
    {"frm_main", "Lbl_NumFiles", "Pic_Info", DDD_INSET, 1},
    {"frm_main", "Lbl_HogSize", "Pic_Info", DDD_INSET, 1},
    {"frm_main", "Lbl_FileSize", "Pic_Info", DDD_INSET, 1},
    {"frm_main", nullptr, "Pic_Info", DDD_RAISED, 2},
    {"frm_main", "Lbl_HogName", "Pic_Status", DDD_INSET, 1},
    {"frm_main", nullptr, "Pic_Status", DDD_RAISED, 2},
    {"Frm_Mission", "Txt_Name", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "Pic_Version", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "Pic_Type", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "Shp_Briefing", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "Shp_Ending", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "Txt_Briefing", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "Txt_Ending", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "Shp_Levels", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "txt_author", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "txt_web_site", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "Txt_email", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "Txt_date", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "txt_editor", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "txt_build_time", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "txt_revision", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "shp_play", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "shp_custs", nullptr, DDD_INSET, 2},
    {"Frm_Mission", "shp_mnx", nullptr, DDD_GROOVE, 4},
    {"Frm_EditSecret", nullptr, nullptr, DDD_RAISED, 3},
    {"Frm_EditSecret", "Txt_Position", nullptr, DDD_INSET, 2},
    {"Frm_EditSecret", "Lbl_LevelName", nullptr, DDD_RIDGE, 2},
    {"Frm_EditSecret", "Shp_Frame", nullptr, DDD_GROOVE, 4},
    {"Frm_TxbPick", nullptr, nullptr, DDD_RAISED, 3},
    {"Frm_TxbPick", "Lst_Txb", nullptr, DDD_INSET, 3},
    {"Frm_TxbPick", "Shp_Frame", nullptr, DDD_GROOVE, 2},
    {"Frm_AskForVersion", nullptr, nullptr, DDD_RAISED, 3},
    {"Frm_AskForVersion", "Btn_One", nullptr, DDD_INSET, 2},
    {"Frm_AskForVersion", "Btn_Two", nullptr, DDD_INSET, 2},
    {"Frm_Input", nullptr, nullptr, DDD_RAISED, 3},
    {"Frm_Input", "Txt_Input", nullptr, DDD_INSET, 2},
    {"Frm_Input", "Shape1", nullptr, DDD_GROOVE, 2},
    {"Frm_Sort", "shp_frame", nullptr, DDD_GROOVE, 2},
};

// Checks every ring of a frame at the middle of each side, and that the ring beyond the
// last is not drawn: the frame has the style and the thickness, not merely a dark line.
void CheckFrame(const QImage& img, QRect r, int style, int thickness, const char* what) {
  // The rectangle is the framed area itself, and the rings lie outside it, numbered outwards. Its
  // coordinates are used directly as image pixels, which needs a device pixel ratio of 1.
  const int rings = Rings(style, thickness);
  // The middle of a side is well away from the corners, where sides of different colours meet.
  const int midX = r.x() + r.width() / 2, midY = r.y() + r.height() / 2;
  for (int i = 1; i <= rings; ++i) {
    const auto [first, second] = RingColours(style, thickness, i);
    SCOPED_TRACE(std::string(what) + " ring " + std::to_string(i));
    EXPECT_EQ(img.pixel(r.x() - i, midY), first) << "left";
    EXPECT_EQ(img.pixel(midX, r.y() - i), first) << "top";
    // The right and bottom rings start one pixel further out than the left and top ones. For a
    // control at x = 10 with width 100, whose last column is 109, ring 1 is at column 9 on the
    // left and column 111 on the right; column 110 is not examined.
    EXPECT_EQ(img.pixel(r.x() + r.width() + i, midY), second) << "right";
    EXPECT_EQ(img.pixel(midX, r.y() + r.height() + i), second) << "bottom";
  }
  // Only the left side is tested for an extra ring. For a frame along the edge this point is at x
  // = -1, outside the image, and the check is skipped.
  const QPoint beyond(r.x() - rings - 1, midY);
  if (img.rect().contains(beyond)) {
    const QRgb c = img.pixel(beyond);
    EXPECT_TRUE(c != Black && c != White) << what << ": a ring more than " << rings;
  }
}

TEST(WindowLayout, EachPaintStepDrawsItsFrame) {
  Windows all;
  for (const FrameStep& step : FrameSteps) {
    SCOPED_TRACE(::testing::PrintToString(step));
    QWidget* window = all.Get(step.window);
    ASSERT_NE(window, nullptr);
    QWidget* surface = step.strip ? Child(window, step.strip) : window;
    ASSERT_NE(surface, nullptr);
    // Each step takes a fresh picture of the surface, with its child widgets drawn in.
    const QImage img = surface->grab().toImage();
    if (step.control) {
      QWidget* control = Child(window, step.control);
      ASSERT_NE(control, nullptr);
      // mapTo gives the control's place in the surface's coordinates however deeply it is nested,
      // but the surface must be one of its ancestors. A control listed with a strip therefore has
      // to lie inside that strip.
      CheckFrame(img, QRect(control->mapTo(surface, QPoint(0, 0)), control->size()), step.style,
                 step.thickness, step.control);
    } else {
      // Along the edge: the outermost ring on the first and last pixel column and row.
      const int t = step.thickness;
      // The rectangle is shrunk so that ring t falls on the border pixels; the extra -1 makes up
      // for the one-pixel offset on the right and bottom. With width 100 and t = 3 it starts at 3
      // and is 93 wide: the left rings are at 2, 1, 0 and the right ones at 97, 98, 99. This takes
      // t as the number of rings, which holds for the RAISED edges in the table; a GROOVE or RIDGE
      // of thickness 1 would have two.
      CheckFrame(img, QRect(t, t, surface->width() - 2 * t - 1, surface->height() - 2 * t - 1),
                 step.style, t, "edge");
    }
  }
}

TEST(WindowLayout, WindowsWithoutAnEdgeFrame) {
  Windows all;
  // The sort window, the main window and the mission editor draw nothing along their edge.
  for (const char* name : {"Frm_Sort", "frm_main", "Frm_Mission"}) {
    SCOPED_TRACE(name);
    QWidget* w = all.Get(name);
    ASSERT_NE(w, nullptr);
    const QImage img = w->grab().toImage();
    // Half height keeps clear of the main window's strips, which span its full width and have
    // raised edges of their own: 4320 / 2 = 2160 twips lies between the end of Pic_Status at 385
    // and the start of Pic_Info at 3945.
    const int midY = w->height() / 2;
    // The last column is width - 1. Both points must have exactly the ground colour, so a frame
    // line of any other shade fails too, not just black or white.
    for (const QPoint p : {QPoint(0, midY), QPoint(w->width() - 1, midY)})
      EXPECT_EQ(img.pixel(p), Ground) << p.x();
  }
}

}  // namespace
}  // namespace zaltro
