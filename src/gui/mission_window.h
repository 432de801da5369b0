// MissionWindow, the mission editor: a mirror of one MissionEditorState. Every event hands
// the control's new value to the state or runs the matching rule, then the controls are
// shown anew from the state. "Okay" stores the state into the model; Cancel, Esc and the
// close box leave the model as it was.
#pragma once

#include <string>

#include <QDialog>

#include "app/mission_commands.h"
#include "app/app_state.h"
#include "app/ui.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QPainter;
class QRadioButton;

namespace zaltro {

class MissionWindow : public QDialog {
  Q_OBJECT

 public:
  // chooser and secretWindow show the level/text chooser and "Edit Secret Level"; they
  // default to the real windows.
  MissionWindow(QWidget* parent, AppState& state, Ui& ui, bool tiled,
              ChooserWindow chooser = nullptr, SecretEditWindow secretWindow = nullptr);

  const MissionEditorState& Editor() const { return editor_; }
  // Before the window shows: when room is smaller than the window, it scrolls its designed
  // page within room (done with the screen's room when it shows). True when it must.
  bool FitInto(const QSize& room);

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build();
  QLineEdit* TextBox(const char* name, const char* caption, const char* labelName, int x, int y,
                     int labelWidth, int boxWidth, std::string& field, int limit);
  QCheckBox* CheckBox(QWidget* parent, const char* name, const char* caption, int x, int y,
                      int width, bool& field);
  QWidget* Shape(const char* name, int x, int y, int w, int h);
  void Refresh();
  // The tiled ground and the frames, on the window or on the page that holds its controls.
  void Paint(QPainter& painter, const QRect& area);

  void Btn_Okay_Click();
  void Btn_Add_Click();
  void Btn_Edit_Click();
  void Lst_Levels_DblClick(int row);
  void Lst_Secret_DblClick(int row);

  AppState& state_;
  Ui& ui_;
  bool tiled_;
  ChooserWindow chooser_;
  SecretEditWindow secretWindow_;
  MissionEditorState editor_;
  bool refreshing_ = false;
  bool centred_ = false;

  QLineEdit* txtName_ = nullptr;
  QWidget* picVersion_ = nullptr;
  QRadioButton* optDescent1_ = nullptr;
  QRadioButton* optDescent2_ = nullptr;
  QCheckBox* chkVertigo_ = nullptr;
  QWidget* picType_ = nullptr;
  QRadioButton* optNormal_ = nullptr;
  QRadioButton* optAnarchy_ = nullptr;
  QWidget* shpLevels_ = nullptr;
  QListWidget* lstLevels_ = nullptr;
  QListWidget* lstSecret_ = nullptr;
  QWidget* shpBriefing_ = nullptr;
  QWidget* shpEnding_ = nullptr;
  QCheckBox* chkBrief_ = nullptr;
  QCheckBox* chkEnding_ = nullptr;
  QLabel* txtBriefing_ = nullptr;
  QLabel* txtEnding_ = nullptr;
  QWidget* shpMnx_ = nullptr;
  QWidget* shpPlay_ = nullptr;
  QWidget* shpCusts_ = nullptr;
  QLineEdit* txtAuthor_ = nullptr;
  QLineEdit* txtWebSite_ = nullptr;
  QLineEdit* txtEmail_ = nullptr;
  QLineEdit* txtDate_ = nullptr;
  QLineEdit* txtEditor_ = nullptr;
  QLineEdit* txtBuildTime_ = nullptr;
  QLineEdit* txtRevision_ = nullptr;
};

// Gives window's disabled captions a grey that shows on the grey window colour.
void ShowDisabledGrey(QWidget* window);

// "Edit Mission": shows the editor modally over parent.
void RunMissionEditor(QWidget* parent, AppState& state, Ui& ui, bool tiled);

}  // namespace zaltro
