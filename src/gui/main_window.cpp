#include "gui/main_window.h"

#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QWindow>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include "archive/entry_filter.h"
#include "app/entry_commands.h"
#include "platform/file_io.h"
#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "app/selection_commands.h"
#include "app/text_commands.h"
#include "app/mission_commands.h"
#include "gui/mission_window.h"
#include "gui/version_window.h"
#include "app/caption.h"
#include "app/main_commands.h"
#include "gui/center.h"
#include "gui/main_keys.h"
#include "app/recent_archives.h"
#include "gui/dialog_look.h"
#include "gui/file_window.h"
#include "gui/frames.h"
#include "gui/grow_layout.h"
#include "gui/input_window.h"
#include "gui/sort_window.h"
#include "gui/splash_window.h"
#include "platform/paths.h"
#include "gui/tile.h"

namespace zaltro {
namespace {

constexpr int DesignWidth = 7725;
constexpr int DesignHeight = 4320;

// A picture box: paints its grey ground, then whatever frames its owner draws on it.
class PictureBox : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void(QPainter&)> Paint;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (Paint) Paint(p);
  }
};

// Text that came from the file system or from a message: UTF-8 when it is valid UTF-8
// (the usual Linux file name), byte for byte Latin-1 otherwise.
QString Readable(const std::string& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (utf8.hasError()) return Latin1(bytes);
  return text;
}

std::string PathBytes(const QString& path) {
  const QByteArray b = QFile::encodeName(path);
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

std::vector<std::string> LocalFiles(const QMimeData* mime) {
  std::vector<std::string> paths;
  if (!mime || !mime->hasUrls()) return paths;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) paths.push_back(PathBytes(url.toLocalFile()));
  return paths;
}

}  // namespace

MainWindow::MainWindow(AppState& state, std::string programDir, QWidget* parent)
    : QWidget(parent), state_(state), programDir_(std::move(programDir)) {
  setObjectName("frm_main");
  setWindowTitle(QLatin1String(MainCaption));
  ApplyDialogLook(this);
  // The design's narrow dialog font: captions must fit the widths the layout gives them.
  QFont narrow = font();
  narrow.setStretch(QFont::Condensed);
  narrow.setPixelSize(11);
  setFont(narrow);
  // The design size is the first size and the least; the list takes what is added.
  const QSize design = FromTwips(0, 0, DesignWidth, DesignHeight).size();
  setMinimumSize(design);
  resize(design);
  setAcceptDrops(true);
  Build();
  BuildFilter();
  BuildUndo();
  BuildView();
  BuildRecent();
  BuildDragOut();
  BuildAddFiles();
  BuildEntryMenu();
  BuildTips();
  // Enter on a focused button presses it, as on the original platform: once every button,
  // "View File" too, is there.
  EnterPressesFocusedButton(this);
  Grow();
  InstallShortcuts(this, MainWindowShortcuts());
  ShowLabels();
}

MainWindow::~MainWindow() = default;

QLabel* MainWindow::Label(QWidget* parent, const char* name, const char* caption, int left, int top,
                        int width, int height) {
  auto* label = new QLabel(QString::fromLatin1(caption), parent);
  label->setObjectName(name);
  label->setGeometry(FromTwips(left, top, width, height));
  return label;
}

QPushButton* MainWindow::Button(const char* name, const char* caption, int left, int top, int width,
                              int height) {
  auto* button = new QPushButton(QString::fromLatin1(caption), this);
  button->setObjectName(name);
  button->setGeometry(FromTwips(left, top, width, height));
  return button;
}

QWidget* MainWindow::Shape(const char* name, int left, int top, int width, int height) {
  // A frame shape only marks where a groove is drawn; it takes no clicks.
  auto* shape = new QWidget(this);
  shape->setObjectName(name);
  shape->setGeometry(FromTwips(left, top, width, height));
  shape->setAttribute(Qt::WA_TransparentForMouseEvents);
  shape->lower();
  return shape;
}

void MainWindow::Build() {
  auto* status = new PictureBox(this);
  Pic_Status = status;
  Pic_Status->setObjectName("Pic_Status");
  Pic_Status->setGeometry(FromTwips(0, 0, DesignWidth, 385));
  Label(Pic_Status, "Label1", "File Name", 120, 90, 735);
  // A long path is shortened in the middle, so that the archive's own name stays in view.
  Lbl_HogName = new ElidedLabel(QString::fromLatin1(UntitledName), Pic_Status);
  Lbl_HogName->setObjectName("Lbl_HogName");
  Lbl_HogName->setGeometry(FromTwips(960, 90, 6555, 195));
  Lbl_HogName->setTextFormat(Qt::PlainText);  // a path may hold "<" and "&"
  status->Paint = [this](QPainter& p) {
    DDDPicLbl(p, Pic_Status, Lbl_HogName, DDD_INSET, 1);
    DDDForm(p, Pic_Status->size(), DDD_RAISED, 2);
  };

  model_ = new EntryListModel(state_, this);
  lst_hog = new EntryListView(this);
  lst_hog->setObjectName("lst_hog");
  lst_hog->setGeometry(FromTwips(300, 720, 1515, 2760));
  lst_hog->setModel(model_);
  lst_hog->setRootIsDecorated(false);
  lst_hog->setItemsExpandable(false);
  lst_hog->setUniformRowHeights(true);  // 300,000 rows cost nothing to lay out
  lst_hog->setAllColumnsShowFocus(true);
  lst_hog->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Shift/Ctrl click, Shift+arrows and Ctrl+A take several rows; one click takes one.
  lst_hog->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lst_hog->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lst_hog->setFrameShape(QFrame::NoFrame);  // the window draws its sunken frame
  lst_hog->setAcceptDrops(true);
  lst_hog->viewport()->setAcceptDrops(true);
  lst_hog->installEventFilter(this);
  lst_hog->viewport()->installEventFilter(this);
  QPalette listPalette = lst_hog->palette();
  listPalette.setColor(QPalette::Base, Qt::white);
  lst_hog->setPalette(listPalette);
  BuildColumns();
  connect(lst_hog, &QAbstractItemView::clicked, this, [this] { lst_hog_Click(); });
  connect(lst_hog->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { lst_hog_Click(); });
  connect(lst_hog->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { lst_hog_Click(); });

  Label(this, "Label2", "Edit Contents", 2340, 540, 1455);
  Shp_Edit = Shape("Shp_Edit", 2340, 780, 1455, 2115);
  connect(Button("Btn_Extract", "&Extract File", 2400, 840), &QPushButton::clicked, this,
          &MainWindow::Btn_Extract_Click);
  connect(Button("Btn_Add", "&Add File", 2400, 1260), &QPushButton::clicked, this,
          &MainWindow::Btn_Add_Click);
  connect(Button("Btn_Remove", "&Delete File", 2400, 1680), &QPushButton::clicked, this,
          &MainWindow::Btn_Remove_Click);
  connect(Button("Btn_Rename", "&Rename File", 2400, 2100), &QPushButton::clicked, this,
          &MainWindow::Btn_Rename_Click);
  connect(Button("btn_sort", "Sort Files", 2400, 2520), &QPushButton::clicked, this,
          &MainWindow::btn_sort_Click);

  Shp_Mission = Shape("Shp_Mission", 2340, 3000, 1455, 675);
  Label(this, "Label6", "Mission file:", 2400, 3060, 885);
  Lbl_MsnExist = Label(this, "Lbl_MsnExist", "No", 3300, 3060, 375);
  Lbl_MsnExist->setAlignment(Qt::AlignCenter);
  connect(Button("Btn_EditMission", "Edit &Mission", 2400, 3300), &QPushButton::clicked, this,
          &MainWindow::Btn_EditMission_Click);

  Label(this, "Label3", "Hog File", 4140, 540, 1455);
  Shp_File = Shape("Shp_File", 4140, 780, 1455, 2895);
  connect(Button("Btn_NEw", "&New Hog", 4200, 840), &QPushButton::clicked, this,
          &MainWindow::Btn_NEw_Click);
  connect(Button("Btn_Open", "&Open Hog", 4200, 1260), &QPushButton::clicked, this,
          &MainWindow::Btn_Open_Click);
  connect(Button("Btn_Save", "&Save Hog", 4200, 1680), &QPushButton::clicked, this,
          &MainWindow::Btn_Save_Click);
  connect(Button("Btn_SaveAs", "Save Hog As", 4200, 2100), &QPushButton::clicked, this,
          &MainWindow::Btn_SaveAs_Click);
  connect(Button("Btn_About", "About...", 4200, 2820), &QPushButton::clicked, this,
          &MainWindow::Btn_About_Click);
  Btn_Exit = Button("Btn_Exit", "E&xit", 4260, 3240, 1215, 315);
  connect(Btn_Exit, &QPushButton::clicked, this, &MainWindow::Btn_Exit_Click);

  Label(this, "Label8", "TXB files", 5940, 540, 1515);
  Shp_txb = Shape("Shp_txb", 5940, 780, 1515, 1095);
  Label(this, "Label9", "Files inside Hog", 6000, 840, 1395);
  connect(Button("Btn_ImportTxt", "Import from Txt", 6000, 1080, 1395), &QPushButton::clicked,
          this, &MainWindow::Btn_ImportTxt_Click);
  connect(Button("Btn_ExportTxt", "Export to Txt", 6000, 1500, 1395), &QPushButton::clicked, this,
          &MainWindow::Btn_ExportTxt_Click);
  shp_externTxb = Shape("shp_externTxb", 5940, 2100, 1515, 1095);
  Label(this, "Label10", "Files outside Hog", 6000, 2160, 1395);
  connect(Button("Btn_TxtToTxb", "Txt to Txb", 6000, 2400, 1395), &QPushButton::clicked, this,
          &MainWindow::Btn_TxtToTxb_Click);
  connect(Button("Btn_TxbToTxt", "Txb to Txt", 6000, 2820, 1395), &QPushButton::clicked, this,
          &MainWindow::Btn_TxbToTxt_Click);

  chk_tiled = new QCheckBox(QStringLiteral("Tiled background"), this);
  chk_tiled->setObjectName("chk_tiled");
  chk_tiled->setGeometry(FromTwips(5940, 3420, 1515, 195));
  chk_tiled->setChecked(true);
  connect(chk_tiled, &QCheckBox::clicked, this, &MainWindow::chk_tiled_Click);

  auto* info = new PictureBox(this);
  Pic_Info = info;
  Pic_Info->setObjectName("Pic_Info");
  Pic_Info->setGeometry(FromTwips(0, 3945, DesignWidth, 375));
  Label(Pic_Info, "Label4", "Number of files", 60, 90, 1125);
  Lbl_NumFiles = Label(Pic_Info, "Lbl_NumFiles", "0", 1200, 90, 735);
  Label(Pic_Info, "Label5", "Hog size", 2100, 90, 900);
  Lbl_HogSize = Label(Pic_Info, "Lbl_HogSize", "3", 3060, 90, 1275);
  Label(Pic_Info, "Label7", "File size", 4620, 90, 645);
  Lbl_FileSize = Label(Pic_Info, "Lbl_FileSize", "", 5280, 90, 1275);
  for (QLabel* value : {Lbl_NumFiles, Lbl_HogSize, Lbl_FileSize})
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  info->Paint = [this](QPainter& p) {
    for (QLabel* value : {Lbl_NumFiles, Lbl_HogSize, Lbl_FileSize})
      DDDPicLbl(p, Pic_Info, value, DDD_INSET, 1);
    DDDForm(p, Pic_Info->size(), DDD_RAISED, 2);
  };
}

bool MainWindow::Form_Load(const std::vector<std::string>& args) {
  return Form_Load(args, StartupSteps{});
}

bool MainWindow::Form_Load(const std::vector<std::string>& args, const StartupSteps& given) {
  setWindowTitle(QLatin1String(MainCaption) + QLatin1Char(' ') + QLatin1String(ProgramVersion));
  captionShowsArchive_ = true;
  settingsFile_ = SettingsFilePath(programDir_);
  StartupSteps steps = given;
  steps.ApplyPreferences = [this, given](const Preferences& p) {
    ApplyPreferences(p);
    if (given.ApplyPreferences) given.ApplyPreferences(p);
  };
  prefs_ = Preferences{};
  prefs_.Tiled = chk_tiled->isChecked();
  startingUp_ = true;
  const bool started = StartUp(state_, *this, programDir_, args, prefs_, steps);
  startingUp_ = false;
  // Brought up by a question of start-up: the keys are this window's again once it closed
  // (a window shown anew is made active; this one was shown before the question).
  if (isVisible() && !QApplication::activeModalWidget() && !isActiveWindow()) {
    activateWindow();
    QCoreApplication::processEvents();
  }
  ResetHistory();
  RememberArchive();
  recent_ = LoadRecentArchives(settingsFile_);
  NoteRecent();
  return started;
}

void MainWindow::BuildTips() {
  struct Tip {
    const char* button;
    const char* text;
  };
  static const Tip tips[] = {
      {"Btn_Extract", "Extract the selected files to a folder (Ctrl+E)\nOr drag them to a file manager"},
      {"Btn_Add", "Add a file to the Hog (Ctrl+D, Insert)\nRight-click: Add Several Files (Ctrl+Shift+D)"},
      {"Btn_Remove", "Delete the selected files from the Hog (Del)"},
      {"Btn_Rename", "Rename the selected file (F2)"},
      {"btn_sort", "Reorder the Hog itself by name or type"},
      {"Btn_EditMission", "Edit the mission file of this Hog"},
      {"Btn_NEw", "Begin a new, empty Hog (Ctrl+N)"},
      {"Btn_Open", "Open a Hog file (Ctrl+O)\nRight-click: recent archives (Ctrl+R)"},
      {"Btn_Save", "Save the Hog (Ctrl+S)"},
      {"Btn_SaveAs", "Save the Hog under another name (Ctrl+Shift+S)"},
      {"Btn_About", "About this program"},
      {"Btn_Exit", "Close the program (Ctrl+Q)"},
      {"Btn_ImportTxt", "Add a text file to the Hog as TXB"},
      {"Btn_ExportTxt", "Write the selected TXB file out as text"},
      {"Btn_TxtToTxb", "Turn a text file outside the Hog into TXB"},
      {"Btn_TxbToTxt", "Turn a TXB file outside the Hog into text"},
      {"Btn_View", "Look inside the selected file (Enter, double click)"},
  };
  for (const Tip& tip : tips)
    if (auto* b = findChild<QPushButton*>(QLatin1String(tip.button)))
      b->setToolTip(QString::fromLatin1(tip.text));
  // What a screen reader says for controls whose caption is elsewhere or nowhere.
  lst_hog->setAccessibleName(QStringLiteral("Files inside the Hog"));
  lst_hog->setAccessibleDescription(
      QStringLiteral("Right-click for the commands on the selected files; drag files out to copy them"));
  txt_filter->setAccessibleName(QStringLiteral("Filter"));
  Lbl_HogName->setAccessibleName(QStringLiteral("File Name"));
  Lbl_NumFiles->setAccessibleName(QStringLiteral("Number of files"));
  Lbl_HogSize->setAccessibleName(QStringLiteral("Hog size"));
  Lbl_FileSize->setAccessibleName(QStringLiteral("File size"));
  Lbl_MsnExist->setAccessibleName(QStringLiteral("Mission file"));
  // Tab goes through the window as it reads: the filter and the list, the entry commands,
  // the archive commands, the text commands, the background switch.
  const char* const order[] = {"txt_filter",    "lst_hog",      "Btn_View",      "Btn_Extract",
                               "Btn_Add",       "Btn_Remove",   "Btn_Rename",    "btn_sort",
                               "Btn_EditMission", "Btn_NEw",    "Btn_Open",      "Btn_Save",
                               "Btn_SaveAs",    "Btn_About",    "Btn_Exit",      "Btn_ImportTxt",
                               "Btn_ExportTxt", "Btn_TxtToTxb", "Btn_TxbToTxt",  "chk_tiled"};
  QWidget* before = nullptr;
  for (const char* name : order) {
    auto* w = findChild<QWidget*>(QLatin1String(name));
    if (!w) continue;
    if (before) setTabOrder(before, w);
    before = w;
  }
}

void MainWindow::ApplyPreferences(const Preferences& p) {
  // A saved place can lie on a monitor that is gone, and a saved size can be larger than
  // this screen: the window comes where it can be seen, with its buttons in reach.
  PlaceSaved(this, QPoint(p.X / TwipsPerPixel, p.Y / TwipsPerPixel),
             QSize(p.Width / TwipsPerPixel, p.Height / TwipsPerPixel));
  chk_tiled->setChecked(p.Tiled);
}

bool MainWindow::Tiled() const { return chk_tiled->isChecked(); }

void MainWindow::ShowLabels() {
  Lbl_HogName->setText(Readable(state_.HogPath));
  ShowEntryCount();
  Lbl_HogSize->setText(QString::fromStdString(HogSizeText(state_)));
  Lbl_MsnExist->setText(Latin1(MissionIndicatorText(state_)));
  ShowCaption();
}

void MainWindow::ShowCaption() {
  if (captionShowsArchive_) setWindowTitle(Latin1(MainWindowCaption(state_)));
}

void MainWindow::Grow() {
  using Rule = GrowLayout::Rule;
  layout_ = std::make_unique<GrowLayout>(minimumSize());
  for (QObject* child : children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w->isWindow()) continue;
    if (w == lst_hog)
      layout_->Add(w, Rule::GrowBoth);
    else if (w == static_cast<QWidget*>(txt_filter))
      layout_->Add(w, Rule::GrowWidth);
    else if (w->objectName() == QLatin1String("Btn_View"))
      layout_->Add(w, Rule::FollowBottom);  // under the list, as wide
    else if (w == Pic_Status)
      layout_->Add(w, Rule::GrowWidth);
    else if (w == Pic_Info)
      layout_->Add(w, Rule::FollowBottom);
    else
      layout_->Add(w, Rule::FollowRight);  // the buttons and their groups
  }
  layout_->Add(Lbl_HogName, Rule::GrowWidth);
  // Whatever a command did to the table, to the archive's name or to its changed flag,
  // the title says so once the command is over.
  for (QPushButton* b : findChildren<QPushButton*>())
    connect(b, &QPushButton::clicked, this, &MainWindow::ShowCaption);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (layout_) layout_->Apply(size());
  ShowColumns();
}

// ---- the seam ----

QWidget* MainWindow::DialogParent() const {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (!isVisible() && splash_ && splash_->isVisible()) return splash_;
  return const_cast<MainWindow*>(this);
}

QWidget* MainWindow::QuestionParent() {
  // A question of start-up comes over the main window, so the window goes up first (the
  // splash gives way to it): a box over the splash alone stands in the screen's corner,
  // apart from the window it is about.
  if (startingUp_ && !isVisible() && !QApplication::activeModalWidget()) {
    if (auto* splash = qobject_cast<SplashWindow*>(splash_.data())) splash->Clicked();
    if (!isVisible()) show();
    raise();
    activateWindow();
    // The box is centred over the window's frame, which the window manager gives it once
    // the window is mapped: wait for that a moment.
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 1000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return DialogParent();
}

void MainWindow::HoldProgressForQuestion() {
  if (progress_ && !progress_->isVisible()) delete progress_.data();
}

int MainWindow::ShowMessage(const std::string& text, int flags, const std::string& title) {
  HoldProgressForQuestion();
  return RunMessageBox(QuestionParent(), Readable(text), flags, Readable(title));
}

int MainWindow::AskChoice(const std::string& text, const std::string& title,
                        const std::vector<std::string>& buttons) {
  HoldProgressForQuestion();
  QStringList captions;
  for (const std::string& b : buttons) captions << Readable(b);
  return RunChoiceBox(QuestionParent(), Readable(text), Readable(title), captions);
}

QStringList MainWindow::DialogFilters(const std::string& filter) {
  QStringList out;
  const QStringList parts = QString::fromLatin1(filter).split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    // The description shows its own "(*.x)"; Qt reads the patterns from the last one.
    if (description.endsWith(QLatin1Char(')'))) {
      const qsizetype open = description.lastIndexOf(QLatin1Char('('));
      if (open >= 0) description = description.left(open).trimmed();
    }
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      // Names from DOS come in either case; Linux compares case-sensitively.
      for (const QString& variant : {p.trimmed(), p.trimmed().toLower(), p.trimmed().toUpper()})
        if (!variant.isEmpty() && !patterns.contains(variant)) patterns << variant;
    }
    if (patterns.contains(QStringLiteral("*.*"))) patterns = {QStringLiteral("*")};
    out << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return out;
}

std::string MainWindow::WorkingFolder() const {
  if (!state_.CurrentFolder.empty()) return state_.CurrentFolder;
  std::error_code ec;
  return std::filesystem::current_path(ec).string();
}

std::optional<std::string> MainWindow::CommonDialog(const CommonDialogRequest& request) {
  QFileDialog dialog(QuestionParent(), Readable(request.Title));
  dialog.setObjectName("CMDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog, QGuiApplication::platformName() == "offscreen");
  dialog.setAcceptMode(request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.Save ? QFileDialog::AnyFile
                                  : (request.FileMustExist ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile));
  if (request.Save && !request.ConfirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setNameFilters(DialogFilters(request.Filter));
  const std::string dir = request.InitialDir.empty() ? WorkingFolder() : request.InitialDir;
  dialog.setDirectory(Readable(dir));
  std::string name = request.InitialName;
  if (name.empty()) {
    name = lastDialogFile_;
    // An open dialog offering a name that is not in the folder it shows offers nothing.
    if (!request.Save && !name.empty() && !RegularFileExists(JoinPath(dir, name))) name.clear();
  }
  if (!name.empty()) dialog.selectFile(Readable(name));
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  QApplication::restoreOverrideCursor();
  if (!accepted) return std::nullopt;
  const std::string chosen = PathBytes(dialog.selectedFiles().constFirst());
  if (request.ChosenFilter)
    *request.ChosenFilter = static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
  lastDialogFile_ = std::filesystem::path(chosen).filename().string();
  return chosen;
}

FileWindowAnswer MainWindow::ShowFileWindow(const FileWindowRequest& request) {
  return RunFileWindow(QuestionParent(), request);
}

std::string MainWindow::ShowInputWindow(const std::string& prompt, const std::string& title,
                                      const std::string& defaultAnswer) {
  return RunInputWindow(QuestionParent(), prompt, title, defaultAnswer);
}

std::string MainWindow::ShowSortWindow() { return RunSortWindow(QuestionParent()); }

int MainWindow::ShowVersionWindow() {
  // Asked for the archive just read: name the two files that were found beside it.
  const MissionFilesFound found = FindMissionFilesBeside(state_.HogPath);
  QString files;
  if (!found.Descent1.empty() && !found.Descent2.empty())
    files = QStringLiteral("Descent 1: ") + Readable(found.Descent1) +
            QStringLiteral("\nDescent 2: ") + Readable(found.Descent2);
  return RunVersionWindow(QuestionParent(), files);
}

void MainWindow::SetBusy(bool busy) {
  busyDepth_ += busy ? 1 : -1;
  if (busyDepth_ < 0) busyDepth_ = 0;
  if (busyDepth_ > 0)
    setCursor(Qt::WaitCursor);
  else
    unsetCursor();
}

int MainWindow::SelectedIndex() {
  const QModelIndex current = lst_hog->selectionModel()->currentIndex();
  if (!current.isValid() || !lst_hog->selectionModel()->isSelected(current)) return -1;
  return model_->EntryOf(current.row());
}

void MainWindow::SelectIndex(int entry) {
  QItemSelectionModel* selection = lst_hog->selectionModel();
  const int row = model_->RowOf(entry);
  if (row < 0 || row >= model_->rowCount()) {
    selection->clear();
    return;
  }
  const QModelIndex index = model_->index(row);
  selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  lst_hog->scrollTo(index);
}

void MainWindow::TableChanged() {
  // A change that keeps the number of rows (a rename) keeps the selected row; any other
  // leaves nothing selected, as a list filled anew does.
  const int selected = SelectedIndex();
  const int rowsBefore = model_->rowCount();
  model_->Reset();
  if (selected >= 0 && model_->rowCount() == rowsBefore) SelectIndex(selected);
  ShowLabels();
  update();
}

void MainWindow::MissionChanged() {
  // The rows, the counts and the sizes stand as shown: showing them anew would sum the
  // archive's size again and drop the list's layout.
  Lbl_MsnExist->setText(Latin1(MissionIndicatorText(state_)));
  update();
}

void MainWindow::Repaint() { update(); }

// ---- painting ----

void MainWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (chk_tiled->isChecked()) TileForm(p, rect());
  DDDCtrl(p, lst_hog, DDD_INSET, 2);
  DDDCtrl(p, Shp_File, DDD_INSET, 2);
  DDDCtrl(p, Shp_Edit, DDD_INSET, 2);
  DDDCtrl(p, Btn_Exit, DDD_INSET, 2);
  DDDCtrl(p, Shp_Mission, DDD_INSET, 2);
  DDDCtrl(p, Lbl_MsnExist, DDD_INSET, 1);
  DDDCtrl(p, Shp_txb, DDD_INSET, 2);
  DDDCtrl(p, shp_externTxb, DDD_INSET, 2);
}

// ---- closing ----

void MainWindow::closeEvent(QCloseEvent* event) {
  if (unloaded_) {
    event->accept();
    return;
  }
  if (!QueryClose(state_, *this)) {  // Form_QueryUnload
    event->ignore();
    return;
  }
  event->accept();
  Form_Unload();
}

void MainWindow::Form_Unload() {
  if (unloaded_) return;
  unloaded_ = true;
  prefs_.X = x() * TwipsPerPixel;
  prefs_.Y = y() * TwipsPerPixel;
  prefs_.Width = width() * TwipsPerPixel;
  prefs_.Height = height() * TwipsPerPixel;
  prefs_.Tiled = chk_tiled->isChecked();
  if (settingsFile_.empty()) settingsFile_ = SettingsFilePath(programDir_);
  ShutDown(state_, settingsFile_, prefs_);
  // The window is the program's lifetime: every other window goes with it.
  QApplication::closeAllWindows();
  QCoreApplication::quit();
}

// ---- drag and drop ----

// A drag this program started (entries of the list) is never a drop of files: it ends
// where it started or on this window and changes nothing. Its data is not asked for either,
// since asking would write its files.
bool MainWindow::OwnDrag(const QDropEvent* event) const {
  return event->source() != nullptr || EntryListModel::EntryDrag(event->mimeData());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (OwnDrag(event)) return;
  if (!LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (OwnDrag(event)) event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (OwnDrag(event)) return;
  const std::vector<std::string> files = LocalFiles(event->mimeData());
  if (files.empty()) return;
  event->acceptProposedAction();
  DropLater(files);
}

void MainWindow::DropLater(const std::vector<std::string>& files) {
  // The program the files came from waits until the drop returns: the questions and the
  // work come once it has.
  QTimer::singleShot(0, this, [this, files] {
    const std::string before = state_.HogPath;
    const FileStamp beforeStamp = state_.HogStamp;
    {
      BusyPointer busy(*this);
      DropFiles(state_, *this, files);
    }
    // An archive opened starts a new history, also the open one read anew after it
    // changed on disk (the old steps' places would point into the new file); files added
    // are a step of this one.
    if (state_.HogPath != before || !(state_.HogStamp == beforeStamp))
      AfterOpen();
    else
      RecordChange();
  });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lst_hog->viewport()) {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (OwnDrag(drag)) {  // its own entries: not taken, here or by the window behind
          drag->ignore();
          return true;
        }
        if (!LocalFiles(drag->mimeData()).empty()) drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (OwnDrag(drop)) return true;
        const std::vector<std::string> files = LocalFiles(drop->mimeData());
        if (files.empty()) return true;
        drop->acceptProposedAction();
        DropLater(files);
        return true;
      }
      default: break;
    }
  }
  if (watched == lst_hog && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      Btn_View_Click();
      return true;
    }
  }
  if (watched == lst_hog && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    Btn_Remove_Click();
    RecordChange();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---- commands ----

// The file-size label shows the selected entry: an archive begun or opened anew has none.
void MainWindow::Btn_NEw_Click() {
  NewHog(state_, *this);
  lst_hog_Click();
}
void MainWindow::Btn_Open_Click() {
  OpenHogCommand(state_, *this);
  lst_hog_Click();
}
void MainWindow::Btn_Save_Click() { SaveHog(state_, *this); }
void MainWindow::Btn_SaveAs_Click() { SaveHogAs(state_, *this); }
void MainWindow::Btn_Exit_Click() { close(); }

void MainWindow::Btn_About_Click() {
  // There is one about window: pressing again brings the one that is open forward.
  if (!about_) about_ = new SplashWindow(SplashRole::About, this);
  about_->show();
  about_->raise();
  about_->activateWindow();
}

void MainWindow::Btn_Add_Click() { AddFile(state_, *this); }
void MainWindow::Btn_Extract_Click() { ExtractSelected(state_, *this); }
void MainWindow::Btn_Remove_Click() { DeleteSelected(state_, *this); }
void MainWindow::Btn_Rename_Click() { RenameFile(state_, *this); }
void MainWindow::btn_sort_Click() {
  // The archive itself takes the new order: the view shows the archive's order again, or
  // it would seem the sort did nothing.
  if (SortFiles(state_, *this)) lst_hog->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

void MainWindow::Btn_EditMission_Click() {
  if (EditMissionRefused(state_, *this)) return;
  RunMissionEditor(this, state_, *this, chk_tiled->isChecked());
  ShowLabels();  // "Okay" turns the indicator to "Yes"
}

void MainWindow::Btn_ImportTxt_Click() { ImportFromTxt(state_, *this); }
void MainWindow::Btn_ExportTxt_Click() { ExportSelectedToTxt(state_, *this); }
void MainWindow::Btn_TxtToTxb_Click() { ConvertTxtToTxb(state_, *this); }
void MainWindow::Btn_TxbToTxt_Click() { ConvertTxbToTxt(state_, *this); }

void MainWindow::chk_tiled_Click() { update(); }

void MainWindow::lst_hog_Click() {  // ShowFileSize
  const std::vector<int> rows = SelectedIndexes();
  const int before = selectedCount_;
  selectedCount_ = static_cast<int>(rows.size());
  if (selectedCount_ != before && (selectedCount_ > 1 || before > 1)) ShowEntryCount();
  if (rows.size() > 1) {  // several rows: what they hold together
    Lbl_FileSize->setText(QString::fromStdString(SelectionSizeText(state_, rows)));
    return;
  }
  Lbl_FileSize->setText(QString::fromStdString(FileSizeText(state_, SelectedIndex())));
}

}  // namespace zaltro
