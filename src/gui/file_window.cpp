/*
 * Runs a modal dialog that lets the user pick a folder and a file name. A move to a new folder,
 * from a double click, Enter, the drive box or a typed path, goes through Directory_Change, which
 * reads the folder, makes it current and rebuilds the lists. The file list is filtered from names
 * kept in memory, so a new pattern does not read the disk again. Paths travel as raw bytes in item
 * data, apart from the text shown. The controls must exist before the first folder change, and the
 * answer is read once the modal loop ends.
 */
#include "gui/file_window.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

#include "gui/center.h"
#include "gui/dialog_look.h"
#include "app/file_lists.h"
#include "platform/paths.h"
#include "platform/volumes.h"

namespace fs = std::filesystem;

namespace zaltro {

namespace {

// Directory rows hold a full path under this role, file rows only a bare name. The visible text
// cannot serve as the path, because directory rows are indented and labelled for display.
constexpr int PathRole = Qt::UserRole;

// Each volume keeps the folder last shown on it, as each drive kept its own current
// directory: going back to a volume returns to where the user was on it.
std::map<std::string, std::string>& LastFolderOnVolume() {
  // Static, so the memory outlives each window and is shared by later ones in the same process.
  // Keys are volume paths as VolumeOf returns them.
  static std::map<std::string, std::string> folders;
  return folders;
}

// The item must not be null. The result is a copy, so it stays valid after the list deletes the
// item.
std::string PathOf(const QListWidgetItem* item) {
  const QByteArray b = item->data(PathRole).toByteArray();
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

QByteArray ToData(const std::string& bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Tries the requested folder, the process's current folder and HOME in that order, and takes the
// first that can be listed. The root is returned untested as the last resort.
std::string StartFolder(const std::string& folder) {
  if (!folder.empty() && !ListFolder(folder).Error) return folder;
  std::error_code ec;
  const fs::path cwd = fs::current_path(ec);
  if (!ec && !ListFolder(cwd.string()).Error) return cwd.string();
  if (const char* home = std::getenv("HOME"); home && *home && !ListFolder(home).Error)
    return home;
  return "/";
}

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, const QRect& at,
                 QWidget* buddy) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(at);
  if (buddy) label->setBuddy(buddy);
  return label;
}

}  // namespace

FileWindow::FileWindow(QWidget* parent, const FileWindowRequest& request)
    : FileWindow(parent, request, MountedVolumes()) {}

FileWindow::FileWindow(QWidget* parent, const FileWindowRequest& request,
                       std::vector<std::string> volumes)
    : QDialog(parent), volumes_(std::move(volumes)) {
  // Keeps the list from being empty, so index 0, the fallback in ShowDriveOf, exists.
  if (volumes_.empty()) volumes_.push_back("/");
  setObjectName("frm_open");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  ApplyDialogLook(this);
  setFixedSize(FromTwips(0, 0, 7275, 3450).size());
  setWindowTitle(Latin1(request.Caption));
  BuildControls(request);

  // Form_Load: the lists start at the session's current folder (the process's when it has
  // none); the pattern box's first entry filters the file list.
  const std::string start = StartFolder(request.Folder);
  // Quiet, so a start folder that can be listed but not entered leads to the root without a
  // message before the window is shown.
  if (!Directory_Change(start, true)) Directory_Change("/", true);
  if (types_->count() > 0) {
    // Blocked so that the explicit call below does the filtering. That call is also needed when
    // the request has no patterns and the box is empty.
    const QSignalBlocker block(types_);
    types_->setCurrentIndex(0);
  }
  Cmb_Types_Change(types_->currentText());
  fileName_->setText(Latin1(request.InitialName));
}

void FileWindow::BuildControls(const FileWindowRequest& request) {
  fileName_ = new QLineEdit(this);
  fileName_->setObjectName("Txt_FileName");
  fileName_->setGeometry(FromTwips(180, 420, 2595, 285));

  files_ = new QListWidget(this);
  files_->setObjectName("flb_File");
  files_->setGeometry(FromTwips(180, 780, 2595, 1590));

  types_ = new QComboBox(this);
  types_->setObjectName("Cmb_Types");
  types_->setGeometry(FromTwips(180, 2700, 2595, 300));
  types_->setEditable(true);
  // Without this, Enter in the box would add the typed pattern to the entries.
  types_->setInsertPolicy(QComboBox::NoInsert);
  for (const auto& p : request.Patterns) types_->addItem(Latin1(p));

  directoryLabel_ = new ElidedLabel(this);
  directoryLabel_->setObjectName("Lbl_Directory");
  directoryLabel_->setGeometry(FromTwips(2940, 420, 2595, 195));
  // With automatic detection, a folder name that looks like markup would be rendered as rich text.
  directoryLabel_->setTextFormat(Qt::PlainText);

  directory_ = new QListWidget(this);
  directory_->setObjectName("Directory");
  directory_->setGeometry(FromTwips(2940, 780, 2595, 1605));
  directory_->setIconSize(QSize(12, 12));  // small folders, so more of the tree fits

  drives_ = new QComboBox(this);
  drives_->setObjectName("Drv_Drives");
  drives_->setGeometry(FromTwips(2940, 2700, 2595, 315));
  const QIcon driveIcon = style()->standardIcon(QStyle::SP_DriveHDIcon);
  // The path bytes go into the default user role, which is where findData searches in ShowDriveOf.
  for (const auto& v : volumes_) drives_->addItem(driveIcon, Latin1(v), ToData(v));

  open_ = new QPushButton(Latin1(request.ConfirmCaption), this);
  open_->setObjectName("btn_open");
  open_->setGeometry(FromTwips(5760, 300, 1215, 375));
  open_->setDefault(true);

  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("Btn_Cancel");
  cancel_->setGeometry(FromTwips(5760, 840, 1215, 375));

  AddLabel(this, "Label2", "File &Name", FromTwips(180, 180, 2535, 195), fileName_);
  AddLabel(this, "Label3", "List Files of &Type", FromTwips(180, 2460, 1515, 195), types_);
  AddLabel(this, "Label1", "&Directory", FromTwips(2940, 180, 795, 255), directory_);
  AddLabel(this, "Label4", "Dri&ves", FromTwips(2940, 2460, 2475, 195), drives_);

  // A list is not named by a label's buddy: it gets its name itself.
  files_->setAccessibleName(QStringLiteral("Files"));
  directory_->setAccessibleName(QStringLiteral("Directory"));
  setTabOrder(fileName_, files_);
  setTabOrder(files_, types_);
  setTabOrder(types_, directory_);
  setTabOrder(directory_, drives_);
  setTabOrder(drives_, open_);
  setTabOrder(open_, cancel_);

  // Connected only after the boxes are filled: adding the first drive sets the current index,
  // which would otherwise run Drv_Drives_Change before any folder is shown.
  connect(types_, &QComboBox::editTextChanged, this, &FileWindow::Cmb_Types_Change);
  // Choosing the entry already shown changes no text, but still has to restore its filter after a
  // wildcard typed in the name box replaced it.
  connect(types_, &QComboBox::textActivated, this, &FileWindow::Cmb_Types_Change);
  connect(drives_, &QComboBox::currentIndexChanged, this, &FileWindow::Drv_Drives_Change);
  connect(directory_, &QListWidget::itemDoubleClicked, this, &FileWindow::Directory_DblClick);
  connect(files_, &QListWidget::currentItemChanged, this,
          [this](QListWidgetItem* current, QListWidgetItem*) { flb_File_Click(current); });
  // A click on the row that is already current sends no currentItemChanged, yet should put its
  // name back if the user has edited the box.
  connect(files_, &QListWidget::itemClicked, this, &FileWindow::flb_File_Click);
  connect(files_, &QListWidget::itemDoubleClicked, this, &FileWindow::flb_File_DblClick);
  connect(open_, &QPushButton::clicked, this, &FileWindow::btn_open_Click);
  connect(cancel_, &QPushButton::clicked, this, &FileWindow::Btn_Cancel_Click);
  directory_->installEventFilter(this);
  fileName_->setFocus();
  EnterPressesFocusedButton(this);
}

bool FileWindow::eventFilter(QObject* watched, QEvent* event) {
  // Enter on a highlighted folder enters it, as a double click does; on the folder shown
  // it confirms, as elsewhere in the window.
  if (watched == directory_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    QListWidgetItem* item = directory_->currentItem();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && item && PathOf(item) != folder_) {
      Directory_Change(PathOf(item));
      // Consumes the key even if the folder could not be entered, so Enter does not also press the
      // confirm button.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void FileWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show centres the window; a later one leaves it where the user moved it.
  if (!centred_) {
    CenterForm(this);
    centred_ = true;
  }
}

void FileWindow::closeEvent(QCloseEvent* event) {
  answer_ = {folder_, ""};
  QDialog::closeEvent(event);
}

bool FileWindow::Directory_Change(const std::string& folder, bool quiet) {
  FolderListing listing = ListFolder(folder);
  std::error_code ec = listing.Error;
  // Listing and entering must both succeed before any member or list is touched, so a failure
  // leaves the old folder fully in place.
  if (!ec) fs::current_path(fs::path(folder), ec);
  if (ec) {
    if (!quiet) {
      const DriveErrorText message = DriveErrorMessage(ec);
      ShowWindowMessage(this, "Could not open folder " + folder + "\r" + message.Text,
                        message.Flags, "Error");
    }
    return false;
  }
  folder_ = folder;
  folderFiles_ = std::move(listing.Files);
  directoryLabel_->setText(Latin1(folder_));

  directory_->clear();
  const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
  const auto chain = ParentChain(folder_);
  // Two spaces per level: with a chain of three steps the rows are indented by 0, 2 and 4, and
  // every subfolder by 6.
  int depth = 0;
  for (const auto& step : chain) {
    auto* item = new QListWidgetItem(openIcon, QString(depth * 2, QLatin1Char(' ')) +
                                                   Latin1(FolderLabel(step)));
    item->setData(PathRole, ToData(step));
    directory_->addItem(item);
    ++depth;
  }
  // Must run before the subfolders are added, while the last row is still the folder being shown.
  directory_->setCurrentRow(directory_->count() - 1);
  for (const auto& sub : listing.Folders) {
    auto* item = new QListWidgetItem(closedIcon,
                                     QString(depth * 2, QLatin1Char(' ')) + Latin1(sub));
    item->setData(PathRole, ToData(JoinPath(folder_, sub)));
    directory_->addItem(item);
  }

  RefreshFileList();
  ShowDriveOf(folder_);
  // Recorded only after a successful change. ShowDriveOf has already run with signals blocked;
  // otherwise its index change could jump back to the older folder remembered here.
  LastFolderOnVolume()[VolumeOf(folder_, volumes_)] = folder_;
  return true;
}

// Filters the names read when the folder was entered, so files created since then appear only
// after it is entered again.
void FileWindow::RefreshFileList() {
  // The flag and the signal blocker both keep the rebuild from reaching the name box, so typed
  // text survives a change of pattern.
  fillingFiles_ = true;
  {
    const QSignalBlocker block(files_);
    files_->clear();
    for (const auto& name : FilterFiles(folderFiles_, filePattern_)) {
      auto* item = new QListWidgetItem(Latin1(name));
      item->setData(PathRole, ToData(name));
      files_->addItem(item);
    }
    files_->setCurrentRow(-1);
  }
  fillingFiles_ = false;
}

void FileWindow::ShowDriveOf(const std::string& folder) {
  // The box only follows the folder here; an unblocked index change would run Drv_Drives_Change
  // and start another folder change.
  const QSignalBlocker block(drives_);
  const int index = drives_->findData(ToData(VolumeOf(folder, volumes_)));
  drives_->setCurrentIndex(index >= 0 ? index : 0);
}

void FileWindow::Cmb_Types_Change(const QString& text) {
  filePattern_ = FileNameBytes(text);
  RefreshFileList();
}

void FileWindow::Drv_Drives_Change(int index) {
  // Qt reports -1 when the box has no current entry.
  if (index < 0) return;
  const QByteArray data = drives_->itemData(index).toByteArray();
  const std::string volume(data.constData(), static_cast<size_t>(data.size()));

  // Falls back to the volume's own path unless the remembered folder still belongs to this volume,
  // exists and can be listed. The memory outlives the window, so mounts and folders may have
  // changed since.
  std::string target = volume;
  const auto& remembered = LastFolderOnVolume();
  if (auto it = remembered.find(volume); it != remembered.end()) {
    std::error_code ec;
    if (VolumeOf(it->second, volumes_) == volume && fs::is_directory(it->second, ec) &&
        !ListFolder(it->second).Error)
      target = it->second;
  }

  std::error_code ec = ListFolder(target).Error;
  if (!ec) {
    // Entering can still fail (a folder that may be listed but not entered).
    if (Directory_Change(target)) return;
    // Directory_Change has already shown the reason, so only the drive box needs to go back.
    ShowDriveOf(folder_);
    return;
  }
  const DriveErrorText message = DriveErrorMessage(ec);
  ShowWindowMessage(this, message.Text, message.Flags, "Drive Error");
  // Back to the volume of the folder still shown, so lists and drive agree again.
  ShowDriveOf(folder_);
  std::error_code ignored;
  fs::current_path(fs::path(folder_), ignored);
}

void FileWindow::Directory_DblClick(QListWidgetItem* item) {
  if (!item) return;
  // PathOf copies the path first, since rebuilding the list deletes this item.
  Directory_Change(PathOf(item));
}

void FileWindow::flb_File_Click(QListWidgetItem* item) {
  // The item is null when the list loses its current row; the name box then keeps its text.
  if (!item || fillingFiles_) return;
  fileName_->setText(item->text());
}

void FileWindow::flb_File_DblClick(QListWidgetItem* item) {
  if (!item) return;
  // The name must be in the box first, because the click makes btn_open_Click read it from there.
  flb_File_Click(item);
  open_->click();
}

// A name with a wildcard skips the path handling and becomes the filter as a whole; any other name
// is first tried as a folder, then split into folder and file.
void FileWindow::btn_open_Click() {
  std::string name = FileNameBytes(fileName_->text());
  // A typed path is taken as a path: its folder is entered and its name used; a folder
  // (typed whole, or one of the folder shown) is entered and the window stays.
  if (!name.empty() && !IsFilePattern(name)) {
    // Resolves "." and ".." by text alone and drops trailing separators, so "/tmp/x/../y/" becomes
    // "/tmp/y" and can be compared with folder_. The size test keeps the root from becoming empty.
    auto normal = [](const std::string& path) {
      std::string out = fs::path(path).lexically_normal().string();
      while (out.size() > 1 && out.back() == PathSeparator) out.pop_back();
      return out;
    };
    const std::string full = name.front() == PathSeparator ? name : JoinPath(folder_, name);
    std::error_code ec;
    if (fs::is_directory(full, ec)) {
      // After a failure the typed text stays, so the user can correct it.
      if (Directory_Change(normal(full))) fileName_->clear();
      return;
    }
    const std::size_t slash = name.rfind(PathSeparator);
    if (slash != std::string::npos) {
      // With "/home/u" shown, "docs/a.txt" gives the folder "/home/u/docs" and the name "a.txt".
      // For "/a.txt" the part before the separator is empty, so the root is named explicitly.
      const std::string folder = normal(slash == 0 && name.front() == PathSeparator
                                            ? std::string(1, PathSeparator)
                                            : full.substr(0, full.rfind(PathSeparator)));
      if (!fs::is_directory(folder, ec)) {
        ShowWindowMessage(this, "Could not find folder " + folder, mb::IconExclamation, "Error");
        return;
      }
      // The folder already shown is not read again. If another cannot be entered, the window stays
      // open with the typed path intact.
      if (folder != folder_ && !Directory_Change(folder)) return;
      name = name.substr(slash + 1);
      const QString typed = fileName_->text();
      fileName_->setText(typed.mid(typed.lastIndexOf(QLatin1Char(PathSeparator)) + 1));
      if (name.empty()) return;
    }
  }
  if (IsFilePattern(name)) {
    // A wildcard only filters the list; the window stays open.
    filePattern_ = name;
    RefreshFileList();
    return;
  }
  // The file itself is not checked for existence, so the caller may receive the name of a file yet
  // to be created.
  answer_.Dir = folder_;
  answer_.File = name;
  accept();
}

void FileWindow::Btn_Cancel_Click() {
  // Folder changes made in the window are not undone: Dir and the process's current folder stay at
  // the last folder shown.
  answer_ = {folder_, ""};
  reject();
}

FileWindowAnswer RunFileWindow(QWidget* parent, const FileWindowRequest& request) {
  FileWindow window(parent, request);
  // The exec result is not needed, since an empty File already marks a cancelled window.
  window.exec();
  return window.Answer();
}

}  // namespace zaltro
