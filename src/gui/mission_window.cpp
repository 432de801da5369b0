/*
 * Edits a mission's details in a modal dialog laid out in fixed pixels. The controls work on
 * editor_, and only Okay stores it into the application state, so Cancel or Esc drops the edits.
 * Build makes the controls and connects them; text boxes and plain flags write straight into their
 * fields, while actions that may change several controls call a rule on editor_ and then Refresh.
 * Refresh copies the state back into the controls with refreshing_ set, so that the signals this
 * sets off are not taken for the user's input. Sunken frames and the tiled background are painted
 * by Paint from the widgets' positions.
 */
#include "gui/mission_window.h"

#include <algorithm>
#include <limits>
#include <utility>

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPalette>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "gui/secret_window.h"
#include "gui/txb_pick_window.h"
#include "gui/center.h"
#include "gui/dialog_look.h"
#include "gui/screen_room.h"
#include "gui/frames.h"
#include "gui/tile.h"

namespace zaltro {

namespace {

// Shows items and the selection of the state; the list is only rebuilt when its items
// differ, so a scrolled list stays where it is.
void ShowList(QListWidget* list, const std::vector<std::string>& items, int selected) {
  bool same = list->count() == static_cast<int>(items.size());
  // The counts are known to be equal once the loop runs, so items[i] is in range; the first
  // difference ends the comparison.
  for (int i = 0; same && i < list->count(); ++i) same = list->item(i)->text() == Latin1(items[i]);
  if (!same) {
    list->clear();
    for (const std::string& item : items) list->addItem(Latin1(item));
  }
  // An index outside the list, such as -1, means no selection. Both the highlight and the current
  // row are then cleared, since Qt keeps them apart.
  if (selected >= 0 && selected < list->count()) {
    list->setCurrentRow(selected);
  } else {
    list->clearSelection();
    list->setCurrentRow(-1);
  }
}

// A typed ";" would start a comment in the mission file, and a character outside Latin-1
// has no byte to be stored as: both are dropped as they arrive.
void DropUnstorable(QLineEdit* box) {
  const QString text = box->text();
  QString kept;
  kept.reserve(text.size());
  // The cursor moves back once for each dropped character before it. With "ab;c" and the cursor at
  // 3, just after the typed ";", the text becomes "abc" and the cursor 2.
  int cursor = box->cursorPosition();
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char(';') || c.unicode() > 0xff) {
      if (i < box->cursorPosition()) --cursor;
      continue;
    }
    kept += c;
  }
  // Setting the text moves the cursor to the end, so it is done only when something was dropped
  // and the cursor is put back after. setText does not emit textEdited, so the handler is not
  // entered again.
  if (kept != text) {
    box->setText(kept);
    box->setCursorPosition(std::max(cursor, 0));
  }
}

// Labels and check boxes keep the plain window colour behind their text, so that they
// stay legible over the tiled background; each is only as wide as its text.
void Opaque(QWidget* w) {
  // Call this after setGeometry and once the caption is set: it only narrows the width given there
  // to what the text needs, and never widens it.
  w->setAutoFillBackground(true);
  const int wanted = w->sizeHint().width();
  if (wanted > 0 && wanted < w->width()) w->resize(wanted, w->height());
}

}  // namespace

void ShowDisabledGrey(QWidget* window) {
  // Disabled captions in dark grey: the default is too close to the grey window colour.
  QPalette palette = window->palette();
  const QColor dark(128, 128, 128);
  // Only the Disabled group is changed, so enabled controls keep their colours. Child widgets
  // inherit the palette from the window.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, dark);
  window->setPalette(palette);
}

// parent may own the dialog, but state and ui are kept as references and must outlive it. An empty
// chooser or secretWindow is replaced by the program's own window.
MissionWindow::MissionWindow(QWidget* parent, AppState& state, Ui& ui, bool tiled,
                         ChooserWindow chooser, SecretEditWindow secretWindow)
    : QDialog(parent),
      state_(state),
      ui_(ui),
      tiled_(tiled),
      chooser_(std::move(chooser)),
      secretWindow_(std::move(secretWindow)),
      editor_(OpenMissionEditor(state)) {
  if (!chooser_)
    chooser_ = [this](AppState& s, const std::string& prompt) { RunTxbPick(this, s, prompt); };
  if (!secretWindow_)
    secretWindow_ = [this](const std::string& name, const std::string& position) {
      // The number is checked while the window is up, so its message shows over it.
      return RunEditSecret(this, name, position, [this](const std::string& typed) {
        return SecretPositionAccepted(editor_, ui_, typed);
      });
    };
  setObjectName("Frm_Mission");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  ApplyDialogLook(this);
  ShowDisabledGrey(this);
  setFixedSize(FromTwips(0, 0, 9480, 6165).size());
  setWindowTitle("Mission Editor");
  // Build has to come before Refresh, which uses the controls without checking for null.
  Build();
  Refresh();
}

QWidget* MissionWindow::Shape(const char* name, int x, int y, int w, int h) {
  // A shape only marks where a frame goes; it must not take the clicks of what lies in it.
  QWidget* shape = new QWidget(this);
  shape->setObjectName(name);
  shape->setGeometry(x, y, w, h);
  shape->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Lowered beneath its siblings, so it covers none of the controls inside its frame. Paint reads
  // its geometry to draw that frame.
  shape->lower();
  return shape;
}

// The box writes into field on each edit through a captured reference, so field must live as long
// as the box; the callers pass members of editor_. Refresh does not touch these boxes, so a later
// change to field made elsewhere would not show.
QLineEdit* MissionWindow::TextBox(const char* name, const char* caption, const char* labelName,
                                int x, int y, int labelWidth, int boxWidth, std::string& field,
                                int limit) {
  QLabel* label = new QLabel(caption, this);
  label->setObjectName(labelName);
  label->setGeometry(x, y + 2, labelWidth, 14);
  Opaque(label);
  QLineEdit* box = new QLineEdit(Latin1(field), this);
  box->setObjectName(name);
  box->setFrame(false);  // the sunken frame is painted around it
  box->setGeometry(x + labelWidth + 6, y, boxWidth, 18);
  // The limit holds for typing; a longer text read from a mission file is kept whole.
  box->setMaxLength(std::max(limit, static_cast<int>(field.size())));
  box->setCursorPosition(0);
  label->setBuddy(box);  // a screen reader names the box by its caption
  connect(box, &QLineEdit::textEdited, this, [this, box, &field] {
    // Cleaned first, so that the field receives the same text the box is left showing.
    DropUnstorable(box);
    field = Bytes(box->text());
  });
  return box;
}

QCheckBox* MissionWindow::CheckBox(QWidget* parent, const char* name, const char* caption, int x,
                                 int y, int width, bool& field) {
  QCheckBox* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  box->setGeometry(x, y, width, 17);
  // Set before the signal is connected, so the starting state is not written back to the field.
  box->setChecked(field);
  Opaque(box);
  connect(box, &QCheckBox::toggled, this, [this, &field](bool checked) {
    if (!refreshing_) field = checked;
  });
  return box;
}

// Needs editor_ to be filled, since the text boxes and extended flags take their first values
// here. The remaining controls get theirs from Refresh.
void MissionWindow::Build() {
  constexpr int L = 12;   // left edge of the left half
  constexpr int LW = 292; // its width

  // Name.
  auto* label5 = new QLabel("Mission Name", this);
  label5->setObjectName("Label5");
  label5->setGeometry(L, 8, 120, 14);
  Opaque(label5);
  txtName_ = new QLineEdit(Latin1(editor_.Name), this);
  txtName_->setObjectName("Txt_Name");
  txtName_->setFrame(false);
  // No limit of the window's own: the default of QLineEdit, 32767 characters, is lifted as far as
  // an int goes.
  txtName_->setMaxLength(std::numeric_limits<int>::max());
  txtName_->setGeometry(L, 24, LW, 18);
  txtName_->setCursorPosition(0);
  label5->setBuddy(txtName_);
  connect(txtName_, &QLineEdit::textEdited, this, [this] {
    DropUnstorable(txtName_);
    editor_.Name = Bytes(txtName_->text());
  });

  // Version and type.
  auto* label1 = new QLabel("Mission file for", this);
  label1->setObjectName("Label1");
  label1->setGeometry(L, 52, 140, 14);
  Opaque(label1);
  // Radio buttons with the same parent exclude each other. Version and type each need a parent of
  // their own, or choosing "Anarchy" would clear "Descent 2".
  picVersion_ = new QWidget(this);
  picVersion_->setObjectName("Pic_Version");
  picVersion_->setGeometry(L, 68, 140, 58);
  picVersion_->setAutoFillBackground(true);
  optDescent1_ = new QRadioButton("Descent 1", picVersion_);
  optDescent1_->setObjectName("Opt_Version_0");
  optDescent1_->setGeometry(8, 3, 124, 17);
  optDescent2_ = new QRadioButton("Descent 2", picVersion_);
  optDescent2_->setObjectName("Opt_Version_1");
  optDescent2_->setGeometry(8, 20, 124, 17);
  chkVertigo_ = new QCheckBox("Vertigo", picVersion_);
  chkVertigo_->setObjectName("Chk_Vertigo");
  chkVertigo_->setGeometry(8, 37, 124, 17);
  for (QRadioButton* opt : {optDescent1_, optDescent2_})
    connect(opt, &QRadioButton::toggled, this, [this, opt](bool checked) {
      // Changing the version toggles both buttons, one off and one on; only the one turned on is
      // acted upon, so SelectVersion runs once.
      if (refreshing_ || !checked) return;
      SelectVersion(editor_, opt == optDescent1_ ? 1 : 2);
      Refresh();
    });
  connect(chkVertigo_, &QCheckBox::toggled, this, [this](bool checked) {
    if (!refreshing_) editor_.VertigoChecked = checked;
  });

  auto* label2 = new QLabel("Type of mission", this);
  label2->setObjectName("Label2");
  label2->setGeometry(L + 152, 52, 140, 14);
  Opaque(label2);
  picType_ = new QWidget(this);
  picType_->setObjectName("Pic_Type");
  picType_->setGeometry(L + 152, 68, 140, 58);
  picType_->setAutoFillBackground(true);
  optNormal_ = new QRadioButton("Normal", picType_);
  optNormal_->setObjectName("Opt_Type_0");
  optNormal_->setGeometry(8, 3, 124, 17);
  optAnarchy_ = new QRadioButton("Anarchy", picType_);
  optAnarchy_->setObjectName("Opt_Type_1");
  optAnarchy_->setGeometry(8, 20, 124, 17);
  // One connection is enough: choosing "Normal" turns this button off, which arrives here as
  // false.
  connect(optAnarchy_, &QRadioButton::toggled, this, [this](bool checked) {
    if (!refreshing_) editor_.Anarchy = checked;
  });

  // Levels and their buttons.
  auto* label3 = new QLabel("Levels", this);
  label3->setObjectName("Label3");
  label3->setGeometry(L, 134, 120, 14);
  Opaque(label3);
  shpLevels_ = Shape("Shp_Levels", L, 150, LW, 112);
  lstLevels_ = new QListWidget(this);
  lstLevels_->setObjectName("Lst_Levels");
  lstLevels_->setGeometry(L + 4, 154, 196, 104);
  label3->setBuddy(lstLevels_);
  lstLevels_->setAccessibleName(label3->text());  // a list is not named by its buddy
  // A rule that needs nothing but the editor state is called straight from the table. "Add" has
  // none because it also needs the application state and the chooser, and goes to its own method.
  const struct {
    const char* name;
    const char* caption;
    void (*rule)(MissionEditorState&);
  } levelButtons[] = {
      {"Btn_LevUp", "Higher", LevelHigher},
      {"Btn_LevDown", "Lower", LevelLower},
      {"Btn_Add", "Add", nullptr},
      {"Btn_Remove", "Remove", RemoveLevel},
  };
  // The four buttons start at 154, 180, 206 and 232, 26 pixels apart, and so stay within the frame
  // that ends at 262.
  int by = 154;
  for (const auto& b : levelButtons) {
    auto* button = new QPushButton(b.caption, this);
    button->setObjectName(b.name);
    button->setAutoDefault(false);
    button->setGeometry(L + 208, by, 80, 22);
    by += 26;
    if (b.rule) {
      // The rule is copied into the lambda, because the table and b are gone when Build returns.
      connect(button, &QPushButton::clicked, this, [this, rule = b.rule] {
        rule(editor_);
        Refresh();
      });
    } else {
      connect(button, &QPushButton::clicked, this, &MissionWindow::Btn_Add_Click);
    }
  }
  connect(lstLevels_, &QListWidget::itemSelectionChanged, this, [this] {
    // Filling or clearing the list in Refresh changes the selection too; without the guard that
    // would overwrite the stored row halfway through.
    if (!refreshing_) editor_.LevelSelected = SelectedRow(lstLevels_);
  });
  connect(lstLevels_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { Lst_Levels_DblClick(lstLevels_->row(item)); });

  // Secret levels.
  auto* label4 = new QLabel("Secret Levels", this);
  label4->setObjectName("Label4");
  label4->setGeometry(L, 270, 120, 14);
  Opaque(label4);
  lstSecret_ = new QListWidget(this);
  lstSecret_->setObjectName("Lst_Secret");
  lstSecret_->setGeometry(L, 286, 200, 56);
  label4->setBuddy(lstSecret_);
  lstSecret_->setAccessibleName(label4->text());
  auto* edit = new QPushButton("Edit", this);
  edit->setObjectName("Btn_Edit");
  edit->setAutoDefault(false);
  edit->setGeometry(L + 208, 286, 80, 22);
  connect(edit, &QPushButton::clicked, this, &MissionWindow::Btn_Edit_Click);
  connect(lstSecret_, &QListWidget::itemSelectionChanged, this, [this] {
    if (!refreshing_) editor_.SecretSelected = SelectedRow(lstSecret_);
  });
  connect(lstSecret_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { Lst_Secret_DblClick(lstSecret_->row(item)); });

  // Briefing and ending: a check box and the label that is clicked to choose the file.
  const struct {
    // Pointers to the window's own members, so that one loop can create the widgets and fill in
    // shpBriefing_, chkBrief_ and the others.
    QWidget** shape;
    QCheckBox** check;
    QLabel** label;
    const char* shapeName;
    const char* checkName;
    const char* labelName;
    const char* caption;
    int x;
  } files[] = {
      {&shpBriefing_, &chkBrief_, &txtBriefing_, "Shp_Briefing", "Chk_Brief", "Txt_Briefing",
       "Briefing", L},
      {&shpEnding_, &chkEnding_, &txtEnding_, "Shp_Ending", "Chk_Ending", "Txt_Ending", "Ending",
       L + 152},
  };
  for (const auto& f : files) {
    *f.shape = Shape(f.shapeName, f.x, 352, 140, 50);
    *f.check = new QCheckBox(f.caption, this);
    (*f.check)->setObjectName(f.checkName);
    (*f.check)->setGeometry(f.x + 6, 355, 128, 17);
    Opaque(*f.check);
    *f.label = new QLabel(this);
    (*f.label)->setObjectName(f.labelName);
    (*f.label)->setTextFormat(Qt::PlainText);
    (*f.label)->setGeometry(f.x + 6, 377, 128, 18);
    (*f.label)->setCursor(Qt::PointingHandCursor);
    (*f.label)->setToolTip("Click, or press Space or Enter, to choose the file from the archive");
    // Reached with Tab like any control, so the file can be chosen without a mouse.
    (*f.label)->setFocusPolicy(Qt::StrongFocus);
    (*f.label)->setAccessibleName(QString::fromLatin1(f.caption) + QStringLiteral(" file"));
    // A style sheet takes the application's palette, not the window's: the label's colours
    // are the original look's, said here, or a dark theme would darken it.
    (*f.label)->setStyleSheet(QString("QLabel#%1 { background-color: #c0c0c0; color: #000000; }"
                                      " QLabel#%1:disabled { color: #808080; }"
                                      " QLabel#%1:focus { border: 1px dotted #000000; }")
                                  .arg(f.labelName));
    (*f.label)->setAutoFillBackground(true);
    (*f.label)->installEventFilter(this);
  }
  // clicked comes only from the user, not from setChecked, so no refreshing_ test is needed.
  // Refresh afterwards sets the box to what the rule left in the state, even if that differs from
  // the click.
  connect(chkBrief_, &QCheckBox::clicked, this, [this](bool checked) {
    SetBriefingChecked(editor_, checked);
    Refresh();
  });
  connect(chkEnding_, &QCheckBox::clicked, this, [this](bool checked) {
    SetEndingChecked(editor_, checked);
    Refresh();
  });

  // Extended mission information, in the right half.
  constexpr int R = 328;
  auto* lblMnx = new QLabel("Extended mission information", this);
  lblMnx->setObjectName("Lbl_mnx");
  lblMnx->setGeometry(R, 8, 200, 14);
  Opaque(lblMnx);
  shpMnx_ = Shape("shp_mnx", R, 26, 292, 318);

  // The window places each extended key's control; its object name, caption, limit and
  // the editor's member are the key's own (mission/extended_keys.h).
  const auto key = [](const char* name) -> const ExtendedKey& { return *FindExtendedKey(name); };
  // The key names must be ones FindExtendedKey knows, since the lookup's result is dereferenced
  // without a check.
  const struct {
    QLineEdit** box;
    const char* key;
    const char* labelName;
  } texts[] = {
      {&txtAuthor_, "author", "Label6"},       {&txtEmail_, "email", "Label8"},
      {&txtWebSite_, "web_site", "Label7"},    {&txtDate_, "date", "Label9"},
      {&txtEditor_, "editor", "Label10"},      {&txtBuildTime_, "build_time", "Label11"},
      {&txtRevision_, "revision", "Label12"},
  };
  // Seven rows 25 pixels apart: the last box starts at 186 and ends at 204, just above the "Play
  // modes" caption at 214. One more row would run into it.
  int ty = 36;
  for (const auto& t : texts) {
    const ExtendedKey& k = key(t.key);
    *t.box = TextBox(k.ControlName, k.Caption, t.labelName, R + 10, ty, 72, 194,
                     editor_.*k.EditorText, k.TextLimit);
    ty += 25;
  }

  auto* label13 = new QLabel("Play modes", this);
  label13->setObjectName("Label13");
  label13->setGeometry(R + 10, 214, 120, 14);
  Opaque(label13);
  shpPlay_ = Shape("shp_play", R + 10, 230, 132, 106);
  // EditorFlag is a pointer to a member, so editor_.*k.EditorFlag is the very bool in editor_ that
  // the box then writes to.
  const auto flag = [this, &key](const char* name, int x, int y, int width) {
    const ExtendedKey& k = key(name);
    CheckBox(this, k.ControlName, k.Caption, x, y, width, editor_.*k.EditorFlag);
  };
  // Six rows of 17 pixels from 233 end at 335, one pixel inside the frame, which reaches to 336.
  int my = 233;
  for (const char* mode : {"normal", "anarchy", "robo_anarchy", "coop", "capture_flag", "hoard"}) {
    flag(mode, R + 14, my, 124);
    my += 17;
  }

  // The frame ends at 285 and holds the three custom flags only; the last two of the table, at 298
  // and 317, stand below it.
  shpCusts_ = Shape("shp_custs", R + 156, 230, 126, 55);
  const struct {
    const char* key;
    int y;
  } others[] = {{"custom_textures", 233}, {"custom_robots", 250}, {"custom_music", 267},
                {"multi_author", 298},    {"want_feedback", 317}};
  for (const auto& o : others) flag(o.key, R + 160, o.y, 118);

  // Okay and Cancel, bottom right. Enter in a text box presses no button; Esc cancels.
  auto* okay = new QPushButton("Okay", this);
  okay->setObjectName("Btn_Okay");
  okay->setAutoDefault(false);
  okay->setGeometry(R + 100, 362, 90, 28);
  connect(okay, &QPushButton::clicked, this, &MissionWindow::Btn_Okay_Click);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("Btn_Cancel");
  cancel->setAutoDefault(false);
  cancel->setGeometry(R + 202, 362, 90, 28);
  // reject closes the dialog without StoreMissionEditor having run, so what was edited in editor_
  // is dropped.
  connect(cancel, &QPushButton::clicked, this, &MissionWindow::reject);

  setTabOrder(txtName_, optDescent1_);
  // No button is the default (Enter in a text box presses none), but a focused one is
  // pressed by Enter as by Space.
  EnterPressesFocusedButton(this);
}

// Shows the version, type, lists, briefing and ending as editor_ has them. The mission name and
// the extended fields are left alone, since their controls write to editor_ directly and a rewrite
// would move the cursor.
void MissionWindow::Refresh() {
  // Must stay true until the last control is set: setChecked and the lists emit their signals at
  // once, and the handlers would write half-updated values back or start another Refresh.
  refreshing_ = true;
  // An exclusive group cannot show "neither", which the window never has once open.
  if (editor_.Version == 1) optDescent1_->setChecked(true);
  if (editor_.Version == 2) optDescent2_->setChecked(true);
  chkVertigo_->setChecked(editor_.VertigoChecked);
  // Whether a control can be used also comes from the editor state, so the rules decide it and the
  // window only shows it.
  chkVertigo_->setEnabled(editor_.VertigoEnabled);
  (editor_.Anarchy ? optAnarchy_ : optNormal_)->setChecked(true);

  ShowList(lstLevels_, editor_.Levels, editor_.LevelSelected);
  ShowList(lstSecret_, editor_.Secrets, editor_.SecretSelected);

  chkBrief_->setChecked(editor_.Briefing.Checked);
  chkBrief_->setEnabled(editor_.Briefing.CheckEnabled);
  txtBriefing_->setText(Latin1(BriefingLabel(editor_)));
  txtBriefing_->setEnabled(editor_.Briefing.LabelEnabled);
  chkEnding_->setChecked(editor_.Ending.Checked);
  chkEnding_->setEnabled(editor_.Ending.CheckEnabled);
  txtEnding_->setText(Latin1(EndingLabel(editor_)));
  txtEnding_->setEnabled(editor_.Ending.LabelEnabled);
  refreshing_ = false;
}

bool MissionWindow::FitInto(const QSize& room) {
  // Paint is handed over with the area as a parameter, so the tiles and frames can be drawn by the
  // same code as in paintEvent.
  return ScrollIfTooLarge(this, room, [this](QPainter& p, const QRect& area) { Paint(p, area); });
}

void MissionWindow::showEvent(QShowEvent* event) {
  // Fitted before it is centred, because fitting may change the size the centre is worked out
  // from. Both happen at the first show only, so a window shown again keeps its place.
  if (!centred_) FitInto(RoomOnScreen(this));
  QDialog::showEvent(event);
  if (!centred_) {
    CenterForm(this);
    centred_ = true;
    txtName_->setFocus(Qt::ActiveWindowFocusReason);
  }
}

void MissionWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, rect());
}

void MissionWindow::Paint(QPainter& painter, const QRect& area) {
  // The tiles go first, as they would cover frames already drawn.
  if (tiled_) TileForm(painter, area);
  // The casts give the braced list a single element type, which the loop needs. A control gets its
  // sunken frame only by being named here, as the text boxes have their own frame turned off.
  for (const QWidget* w :
       {static_cast<QWidget*>(txtName_), picVersion_, picType_, shpBriefing_, shpEnding_,
        static_cast<QWidget*>(txtBriefing_), static_cast<QWidget*>(txtEnding_), shpLevels_,
        static_cast<QWidget*>(txtAuthor_), static_cast<QWidget*>(txtWebSite_),
        static_cast<QWidget*>(txtEmail_), static_cast<QWidget*>(txtDate_),
        static_cast<QWidget*>(txtEditor_), static_cast<QWidget*>(txtBuildTime_),
        static_cast<QWidget*>(txtRevision_), shpPlay_, shpCusts_})
    DDDCtrl(painter, w, DDD_INSET, 2);
  // The large group of extended fields gets a groove, which sets it apart from the sunken boxes
  // within it.
  DDDCtrl(painter, shpMnx_, DDD_GROOVE, 4);
}

// A QLabel has no clicked signal, so the two file labels are watched here: releasing the left
// button, or pressing Space, Return or Enter, opens the chooser.
bool MissionWindow::eventFilter(QObject* watched, QEvent* event) {
  const bool click = event->type() == QEvent::MouseButtonRelease &&
                     static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
  const auto key = [event] {
    if (event->type() != QEvent::KeyPress) return false;
    // The event is cast only after its type has been tested, here as in the mouse test above,
    // since each cast holds for that type alone.
    const int k = static_cast<QKeyEvent*>(event)->key();
    return k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter;
  };
  if ((click || key()) && (watched == txtBriefing_ || watched == txtEnding_)) {
    if (watched == txtBriefing_)
      PickBriefing(editor_, state_, chooser_);
    else
      PickEnding(editor_, state_, chooser_);
    Refresh();
    // The event is used up, so a key such as Enter does not go on to the dialog. Other events pass
    // to the base class.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void MissionWindow::Btn_Add_Click() {
  // The rule gets the chooser as well, to ask for the file; Refresh then shows the lists as the
  // rule left them.
  AddLevel(editor_, state_, chooser_);
  Refresh();
}

void MissionWindow::Btn_Edit_Click() {
  EditSecretLevel(editor_, ui_, secretWindow_);
  Refresh();
}

void MissionWindow::Lst_Levels_DblClick(int row) {
  // The rules take no row and go by the selection in the state, so the clicked row is stored there
  // before the call.
  editor_.LevelSelected = row;
  MakeLevelSecret(editor_, ui_);
  Refresh();
}

void MissionWindow::Lst_Secret_DblClick(int row) {
  // As with the levels, the row is stored first, because PutSecretLevelBack receives only the
  // editor state.
  editor_.SecretSelected = row;
  PutSecretLevelBack(editor_);
  Refresh();
}

void MissionWindow::Btn_Okay_Click() {
  // The order counts: the warning is given on state_, so the edits must be stored before it. Its
  // outcome is not asked for, and the dialog closes either way.
  StoreMissionEditor(editor_, state_);
  WarnIfGameRefuses(state_, ui_);
  ui_.TableChanged();  // the main window shows the mission indicator anew
  accept();
}

void RunMissionEditor(QWidget* parent, AppState& state, Ui& ui, bool tiled) {
  // The window lives only for this call, and exec returns when it closes. The result is not
  // needed, as Okay has already stored the edits by then.
  MissionWindow window(parent, state, ui, tiled);
  window.exec();
}

}  // namespace zaltro
