// The program's own file window frm_open: a name box, the files of the current folder
// that match the pattern box, the folder's parent chain and subfolders, and the mounted
// volumes in place of drives. Moving to another folder makes it the process's current
// folder, so the next use of the window (and any later file operation) starts there.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "app/ui.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace zaltro {

class FileWindow : public QDialog {
  Q_OBJECT

 public:
  // volumes: the drive list's entries ("/" first); by default the mounted volumes.
  FileWindow(QWidget* parent, const FileWindowRequest& request,
             std::vector<std::string> volumes);
  FileWindow(QWidget* parent, const FileWindowRequest& request);

  // Dir and File after the confirm button; File is "" after Cancel, Esc or the close box.
  const FileWindowAnswer& Answer() const { return answer_; }
  // The pattern the file list is filtered by now.
  const std::string& FilePattern() const { return filePattern_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls(const FileWindowRequest& request);
  // Shows folder in the lists; false (and nothing changed) when it cannot be read or
  // entered, after telling the user why (unless quiet).
  bool Directory_Change(const std::string& folder, bool quiet = false);
  void RefreshFileList();
  void ShowDriveOf(const std::string& folder);
  void Cmb_Types_Change(const QString& text);
  void Drv_Drives_Change(int index);
  void Directory_DblClick(QListWidgetItem* item);
  void flb_File_Click(QListWidgetItem* item);
  void flb_File_DblClick(QListWidgetItem* item);
  void btn_open_Click();
  void Btn_Cancel_Click();

  QLineEdit* fileName_ = nullptr;
  QListWidget* files_ = nullptr;
  QComboBox* types_ = nullptr;
  QLabel* directoryLabel_ = nullptr;
  QListWidget* directory_ = nullptr;
  QComboBox* drives_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* cancel_ = nullptr;

  std::vector<std::string> volumes_;
  std::string folder_;
  std::vector<std::string> folderFiles_;
  std::string filePattern_;
  FileWindowAnswer answer_;
  bool fillingFiles_ = false;
  bool centred_ = false;
};

// Shows the window modally for the request; returns what the user confirmed.
FileWindowAnswer RunFileWindow(QWidget* parent, const FileWindowRequest& request);

}  // namespace zaltro
