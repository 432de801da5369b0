/*
 * Shows one archive entry in a window that can present the same bytes in several ways. The
 * constructor reads the start of the entry, picks its natural kind, fills the "View as" box and
 * calls ShowAs, through which later choices go too. ShowAs calls the method that fills a page of
 * the stacked widget and brings it to the front. Pictures, fonts and frames share one image and
 * the zoom code, while hex lines are read in blocks as they are painted. OpenViewerWindow opens
 * the entry, builds the window and supplies palettes for bitmaps.
 */
#include "gui/viewer_window.h"

#include <algorithm>
#include <list>
#include <map>

#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/hog_commands.h"
#include "app/media_commands.h"
#include "archive/anim_files.h"
#include "archive/font_files.h"
#include "archive/image_decode.h"
#include "archive/level_file.h"
#include "gui/dialog_look.h"
#include "gui/screen_room.h"

namespace zaltro {

namespace {

// 256 swatches, 16 a row, each as large as the widget allows.
class PaletteView : public QWidget {
 public:
  using QWidget::QWidget;
  // ShowPalette sets these fields directly. That alone repaints nothing, so update() must follow.
  std::array<uint32_t, 256> Colours{};
  QString Note;
  QImage Fades;  // the fade tables as a picture (null when the file has none)

 protected:
  // The swatches on the left, the fade tables beside them (a row per light level).
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    // With fade tables the swatches get half the width less 4. In a 640 x 480 widget that is 316;
    // the smaller of 316 and 480 - 20, divided by 16, gives cells of 19. The 20 pixels are room
    // for the note, and the floor of 4 keeps cell - 1 positive in a tiny widget.
    const int side = Fades.isNull() ? width() : width() / 2 - 4;
    const int cell = std::max(4, std::min(side, height() - 20) / 16);
    for (int i = 0; i < 256; ++i) {
      const QRect r((i % 16) * cell, (i / 16) * cell, cell - 1, cell - 1);
      p.fillRect(r, QColor::fromRgb(Colours[static_cast<size_t>(i)]));
    }
    p.setPen(palette().color(QPalette::WindowText));  // readable in a dark theme too
    p.drawText(QRect(0, 16 * cell + 2, width(), 18), Qt::AlignLeft, Note);
    if (!Fades.isNull()) {
      const QRect area(16 * cell + 8, 0, std::max(0, width() - 16 * cell - 8), 16 * cell);
      const QSize size = Fades.size().scaled(area.size(), Qt::IgnoreAspectRatio);
      p.drawImage(QRect(area.topLeft(), size), Fades);
    }
  }
};

QString KindName(ViewKind kind) {
  switch (kind) {
    case ViewKind::Txb: return QStringLiteral("TXB text");
    case ViewKind::Text: return QStringLiteral("Text");
    case ViewKind::Image: return QStringLiteral("Picture");
    case ViewKind::Palette: return QStringLiteral("Palette");
    case ViewKind::Hex: return QStringLiteral("Hex");
    case ViewKind::Textures: return QStringLiteral("Bitmaps");
    case ViewKind::Sounds: return QStringLiteral("Sounds");
    case ViewKind::Music: return QStringLiteral("Music");
    case ViewKind::Font: return QStringLiteral("Font");
    case ViewKind::Frames: return QStringLiteral("Frames");
    case ViewKind::Level: return QStringLiteral("Level");
  }
  return {};
}

// Bytes of a DOS text as lines: CR LF and a lone CR end a line, each byte one character.
QString DosText(const std::string& bytes) {
  // A CR becomes one LF and swallows an LF right after it; a lone LF is copied as it is. So a, CR
  // LF, b, CR, c gives three lines, not four.
  std::string lines;
  lines.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      lines += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      lines += bytes[i];
    }
  }
  return Latin1(lines);
}

}  // namespace

HexView::HexView(const EntryData& data, QWidget* parent) : QAbstractScrollArea(parent), data_(data) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  Place();
}

// Rounded up, so a partly filled last line counts: at 16 bytes a line, 32 bytes make 2 lines, 33
// make 3, and an empty entry makes none.
int64_t HexView::LineCount() const { return (data_.Size() + HexBytesPerLine - 1) / HexBytesPerLine; }

int64_t HexView::TopLine() const { return verticalScrollBar()->value(); }

void HexView::ScrollTo(int64_t line) { verticalScrollBar()->setValue(static_cast<int>(line)); }

// A line is cut out of a single block, so BlockSize has to be a multiple of HexBytesPerLine;
// otherwise a line across a block's end would come out short. If the block holds too few bytes, an
// empty string is formatted, since substr throws when its start lies past the end.
QString HexView::LineText(int64_t line) const {
  const int64_t offset = line * HexBytesPerLine;
  const int64_t block = offset / BlockSize;
  const std::string& bytes = Block(block);
  const auto at = static_cast<size_t>(offset - block * BlockSize);
  return Latin1(HexLine(at < bytes.size() ? bytes.substr(at, HexBytesPerLine) : std::string(), offset));
}

// Reads through a small cache, so painting does not fetch a block again for each of its lines.
// When KeptBlocks are held, the one read longest ago is dropped, even if it was used since. order_
// lists the keys of blocks_ in reading order, and the two must stay in step. The returned
// reference points into the cache and holds only until its block is dropped, so use it before the
// next call.
const std::string& HexView::Block(int64_t block) const {
  if (auto it = blocks_.find(block); it != blocks_.end()) return it->second;
  if (blocks_.size() >= KeptBlocks) {
    blocks_.erase(order_.front());
    order_.pop_front();
  }
  order_.push_back(block);
  return blocks_[block] = data_.Read(block * BlockSize, BlockSize);
}

int HexView::VisibleLines() const {
  return std::max(1, viewport()->height() / std::max(1, fontMetrics().lineSpacing()));
}

void HexView::Place() {
  // One step of the scroll bar is one line: 2 GiB of entry is 134 million steps, which an
  // int holds, and nothing is laid out but the lines on the screen.
  const int64_t last = std::max<int64_t>(0, LineCount() - VisibleLines());
  // The range ends where the last screenful starts: 100 lines with 30 visible give 0 to 70. An
  // entry that fits gives 0 to 0.
  verticalScrollBar()->setRange(0, static_cast<int>(last));
  verticalScrollBar()->setPageStep(VisibleLines());
  verticalScrollBar()->setSingleStep(1);
  horizontalScrollBar()->setRange(
      0, std::max(0, fontMetrics().horizontalAdvance(QString(80, QLatin1Char('0'))) - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

void HexView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Place();
}

void HexView::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.setFont(font());
  // The loop goes one line past the whole ones, so the strip left at the bottom shows the top of
  // the next line. drawText takes a baseline, hence the ascent added to the row's top.
  const int h = fontMetrics().lineSpacing();
  const int64_t top = TopLine();
  for (int i = 0; i <= VisibleLines() && top + i < LineCount(); ++i)
    p.drawText(QPoint(4 - horizontalScrollBar()->value(), i * h + fontMetrics().ascent()),
               LineText(top + i));
}

// Targets are not checked here: End asks for LineCount(), which lies past the range, and Up on the
// first line asks for -1. The scroll bar clamps both.
void HexView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Home: ScrollTo(0); return;
    case Qt::Key_End: ScrollTo(LineCount()); return;
    case Qt::Key_Up: ScrollTo(TopLine() - 1); return;
    case Qt::Key_Down: ScrollTo(TopLine() + 1); return;
    case Qt::Key_PageUp: ScrollTo(TopLine() - VisibleLines()); return;
    case Qt::Key_PageDown: ScrollTo(TopLine() + VisibleLines()); return;
    default: QAbstractScrollArea::keyPressEvent(event);
  }
}

struct ViewerWindow::Views {
  QLabel* title = nullptr;
  QComboBox* as = nullptr;
  QToolButton* one = nullptr;
  QToolButton* two = nullptr;
  QToolButton* fit = nullptr;
  QStackedWidget* stack = nullptr;
  QPlainTextEdit* text = nullptr;
  HexView* hex = nullptr;
  QScrollArea* scroll = nullptr;
  QLabel* picture = nullptr;
  QLabel* pictureNote = nullptr;
  PaletteView* palette = nullptr;
  TextureView* textures = nullptr;
  SoundView* sounds = nullptr;
  MusicView* music = nullptr;
  std::vector<NamedPalette> palettes;
  int chosenPalette = 0;
  // Shared by ShowPicture, ShowFont and ShowFrames. The box offers at most one of their kinds for
  // an entry, so one image and one flag are enough; offering two of them together would need
  // separate ones.
  QImage image;
  bool imageTried = false;
};

// The window owns the data from here on. ShowAs has to come last, because it needs the filled box,
// the zoom buttons and the pages. Since closing deletes the window, it must be created with new.
ViewerWindow::ViewerWindow(std::unique_ptr<EntryData> data, QWidget* parent)
    : QDialog(parent), data_(std::move(data)), v_(std::make_unique<Views>()) {
  setObjectName("Frm_View");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(Latin1(data_->Name()) + QStringLiteral(" - View"));
  setSizeGripEnabled(true);
  resize(640, 480);

  auto* top = new QHBoxLayout;
  v_->title = new QLabel(Latin1(data_->Name()) + QStringLiteral(", ") +
                             QString::fromStdString(FormatHogSize(data_->Size())) +
                             QStringLiteral(" bytes"),
                         this);
  v_->title->setObjectName("Lbl_ViewName");
  v_->title->setTextFormat(Qt::PlainText);
  top->addWidget(v_->title, 1);
  top->addWidget(new QLabel(QStringLiteral("View as"), this));
  v_->as = new QComboBox(this);
  v_->as->setObjectName("Cmb_ViewAs");
  top->addWidget(v_->as);
  for (auto [button, caption, zoom] : {std::tuple{&v_->one, "1x", Zoom::One},
                                       std::tuple{&v_->two, "2x", Zoom::Two},
                                       std::tuple{&v_->fit, "Fit", Zoom::Fit}}) {
    *button = new QToolButton(this);
    (*button)->setText(QString::fromLatin1(caption));
    (*button)->setObjectName(QStringLiteral("Btn_Zoom") + QString::fromLatin1(caption));
    (*button)->setCheckable(true);
    // A lambda cannot capture a structured binding before C++20, so the value goes into a plain
    // variable first.
    const Zoom z = zoom;
    connect(*button, &QToolButton::clicked, this, [this, z] { SetZoom(z); });
    top->addWidget(*button);
  }

  v_->stack = new QStackedWidget(this);
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  v_->text = new QPlainTextEdit(this);
  v_->text->setObjectName("Txt_View");
  v_->text->setReadOnly(true);
  v_->text->setFont(fixed);
  v_->text->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A read-only text has no caret to carry Ctrl+Home and Ctrl+End: they scroll to its ends.
  for (const auto& [keys, toEnd] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Home), false},
                                    std::pair{QKeySequence(Qt::CTRL | Qt::Key_End), true}}) {
    auto* key = new QShortcut(keys, v_->text, nullptr, nullptr, Qt::WidgetShortcut);
    connect(key, &QShortcut::activated, this, [this, toEnd = toEnd] {
      QScrollBar* bar = v_->text->verticalScrollBar();
      bar->setValue(toEnd ? bar->maximum() : bar->minimum());
      v_->text->horizontalScrollBar()->setValue(0);
    });
  }
  v_->hex = new HexView(*data_, this);
  v_->hex->setObjectName("Lst_Hex");
  v_->hex->setFont(fixed);
  v_->scroll = new QScrollArea(this);
  v_->scroll->setObjectName("Scr_Picture");
  v_->scroll->setAlignment(Qt::AlignCenter);
  v_->picture = new QLabel;
  v_->picture->setObjectName("Pic_View");
  v_->scroll->setWidget(v_->picture);
  v_->pictureNote = new QLabel(this);
  v_->pictureNote->setObjectName("Lbl_PictureNote");
  v_->pictureNote->setAlignment(Qt::AlignCenter);
  v_->pictureNote->setTextFormat(Qt::PlainText);
  v_->palette = new PaletteView(this);
  v_->palette->setObjectName("Pal_View");
  for (QWidget* w : {static_cast<QWidget*>(v_->text), static_cast<QWidget*>(v_->hex),
                     static_cast<QWidget*>(v_->scroll), static_cast<QWidget*>(v_->pictureNote),
                     static_cast<QWidget*>(v_->palette)})
    v_->stack->addWidget(w);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(v_->stack, 1);

  const std::string head = data_->Read(0, 4096);
  const ViewKind natural = ViewKindFor(data_->Name(), head);
  // The natural kind comes first, and the tests below keep a kind from being added twice. A
  // picture whose start looks like text offers Picture, Text and Hex; a plain text offers Text,
  // TXB text and Hex.
  std::vector<ViewKind> offered = {natural};
  if (natural != ViewKind::Text && natural != ViewKind::Txb && LooksLikeText(head))
    offered.push_back(ViewKind::Text);
  if (natural == ViewKind::Text || natural == ViewKind::Hex) offered.push_back(ViewKind::Txb);
  // A Descent 1 PIG holds the game's sounds as well as its bitmaps.
  if (natural == ViewKind::Textures && head.compare(0, 4, "PPIG") != 0 && head.compare(0, 4, "DPOG") != 0)
    offered.push_back(ViewKind::Sounds);
  if (natural != ViewKind::Hex) offered.push_back(ViewKind::Hex);
  for (const ViewKind k : offered) v_->as->addItem(KindName(k), static_cast<int>(k));
  // activated reports only a choice made by the user, so setCurrentIndex in ShowAs does not call
  // back into it.
  connect(v_->as, &QComboBox::activated, this, [this](int i) {
    ShowAs(static_cast<ViewKind>(v_->as->itemData(i).toInt()));
  });
  ShowAs(natural);
}

ViewerWindow::~ViewerWindow() {
  // The views that read the entry go first: the data is a member, which goes before the
  // window's children would, and the bitmaps' thread reads it until it is stopped.
  delete v_->textures;
  delete v_->sounds;
  delete v_->music;  // a synthesizer it started is stopped
}

const QImage& ViewerWindow::Picture() const { return v_->image; }

TextureView* ViewerWindow::Textures() const { return v_->textures; }
SoundView* ViewerWindow::Sounds() const { return v_->sounds; }
MusicView* ViewerWindow::Music() const { return v_->music; }

// chosen is an index into palettes. Both are kept, so a bitmap view made later gets them from
// ShowMedia; one that already exists gets them now.
void ViewerWindow::SetPalettes(std::vector<NamedPalette> palettes, int chosen) {
  v_->palettes = std::move(palettes);
  v_->chosenPalette = chosen;
  if (v_->textures) v_->textures->SetPalettes(v_->palettes, chosen);
}

void ViewerWindow::showEvent(QShowEvent* event) {
  // Its first size, or as much of it as the screen has room for.
  if (!fitted_) {
    fitted_ = true;
    resize(size().boundedTo(RoomOnScreen(this)));
  }
  QDialog::showEvent(event);
  // Keys are for the content (Down scrolls), not for "View as".
  if (QWidget* content = v_->stack->currentWidget()) content->setFocus(Qt::OtherFocusReason);
}

void ViewerWindow::ShowAs(ViewKind kind) {
  kind_ = kind;
  const int item = v_->as->findData(static_cast<int>(kind));
  if (item >= 0) v_->as->setCurrentIndex(item);
  for (QToolButton* b : {v_->one, v_->two, v_->fit}) b->setVisible(kind == ViewKind::Image || kind == ViewKind::Font || kind == ViewKind::Frames);
  switch (kind) {
    case ViewKind::Txb: ShowText(true); break;
    case ViewKind::Text: ShowText(false); break;
    case ViewKind::Hex: ShowHex(); break;
    case ViewKind::Image: ShowPicture(); break;
    case ViewKind::Palette: ShowPalette(); break;
    case ViewKind::Textures:
    case ViewKind::Sounds:
    case ViewKind::Music: ShowMedia(kind); break;
    case ViewKind::Font: ShowFont(); break;
    case ViewKind::Frames: ShowFrames(); break;
    case ViewKind::Level: ShowLevel(); break;
  }
}

// Makes a view the first time its kind is shown and keeps it, so switching back and forth does not
// make a second one.
void ViewerWindow::ShowMedia(ViewKind kind) {
  QWidget* view = nullptr;
  if (kind == ViewKind::Textures) {
    if (!v_->textures) {
      v_->textures = new TextureView(*data_, this);
      v_->stack->addWidget(v_->textures);
      if (!v_->palettes.empty()) v_->textures->SetPalettes(v_->palettes, v_->chosenPalette);
    }
    view = v_->textures;
  } else if (kind == ViewKind::Sounds) {
    if (!v_->sounds) {
      v_->sounds = new SoundView(*data_, this);
      v_->stack->addWidget(v_->sounds);
    }
    view = v_->sounds;
  } else {
    if (!v_->music) {
      v_->music = new MusicView(*data_, this);
      v_->stack->addWidget(v_->music);
    }
    view = v_->music;
  }
  v_->stack->setCurrentWidget(view);
}

void ViewerWindow::ShowFont() {
  if (!v_->imageTried) {
    // Set before decoding, so an entry that failed is not decoded again on a later switch; its
    // message stays in pictureNote.
    v_->imageTried = true;
    std::string error;
    // An entry above the limit is not read at all and error stays empty, which is how the last
    // branch tells it from one that ReadFont refused with a message.
    const auto font = data_->Size() > MaxFontBytes ? std::nullopt : ReadFont(data_->Read(0, data_->Size()), error);
    if (font) {
      // Black on white, as type on paper, whatever the window's colours.
      const FontSheet sheet = FontGlyphSheet(*font, 16, 0xff000000u, 0xffffffffu);
      QImage decoded(sheet.Width, sheet.Height, QImage::Format_ARGB32);
      for (int y = 0; y < sheet.Height; ++y)
        std::copy_n(sheet.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(sheet.Width), sheet.Width,
                    reinterpret_cast<uint32_t*>(decoded.scanLine(y)));
      v_->image = decoded;
      if (v_->image.isNull()) error = "the font's glyphs are too large to show";
    } else if (error.empty()) {
      error = "The entry is too large to be a font";
    }
    if (v_->image.isNull()) v_->pictureNote->setText(Latin1(data_->Name()) + QStringLiteral(": ") + Latin1(error));
  }
  ShowSheet();
}

void ViewerWindow::ShowSheet() {
  if (v_->image.isNull()) {
    v_->stack->setCurrentWidget(v_->pictureNote);
    return;
  }
  v_->stack->setCurrentWidget(v_->scroll);
  PlacePicture();
}

void ViewerWindow::ShowFrames() {
  // The frames one after another, eight to a row, a pixel between them.
  if (!v_->imageTried) {
    v_->imageTried = true;
    std::string error;
    const auto anim = data_->Size() > MaxAnimBytes ? std::nullopt : ReadAnimBrush(data_->Read(0, data_->Size()), error);
    if (anim && anim->Width > 0 && anim->Height > 0) {
      // For 10 frames of 20 x 10 this gives 8 across, 2 rows and a sheet of 8 * 21 + 1 = 169 by 2
      // * 11 + 1 = 23 pixels. Frame 9, counted from 0, is then in column 1 of row 1, with its
      // corner at (22, 12).
      const int count = static_cast<int>(anim->Frames.size()), across = std::min(count, 8);
      const int rows = (count + across - 1) / across;
      QImage sheet(across * (anim->Width + 1) + 1, rows * (anim->Height + 1) + 1, QImage::Format_ARGB32);
      sheet.fill(Qt::transparent);
      for (int f = 0; f < count; ++f) {
        const int left = 1 + (f % across) * (anim->Width + 1), top = 1 + (f / across) * (anim->Height + 1);
        const std::vector<uint8_t>& frame = anim->Frames[static_cast<size_t>(f)];
        for (int y = 0; y < anim->Height; ++y) {
          // A frame holds one palette index per pixel, row after row. The 0xff000000 makes its
          // pixels opaque, while the gaps keep the transparent fill.
          auto* line = reinterpret_cast<uint32_t*>(sheet.scanLine(top + y)) + left;
          for (int x = 0; x < anim->Width; ++x)
            line[x] = 0xff000000u | anim->Palette[frame[static_cast<size_t>(y) * static_cast<size_t>(anim->Width) + static_cast<size_t>(x)]];
        }
      }
      v_->image = sheet;
      if (v_->image.isNull()) error = "its frames are too large to show";
    } else if (anim) {
      error = "its frames have no pixels";
    } else if (error.empty()) {
      error = "The entry is too large to be an animation";
    }
    if (v_->image.isNull()) v_->pictureNote->setText(Latin1(data_->Name()) + QStringLiteral(": ") + Latin1(error));
  }
  ShowSheet();
}

// Fills the page afresh on each call, because ShowLevel writes to the same text widget. Reading at
// most TextLimit bytes bounds what the widget has to hold.
void ViewerWindow::ShowText(bool txb) {
  const int64_t shown = std::min(data_->Size(), TextLimit);
  std::string bytes = data_->Read(0, shown);
  // Decoding comes before DosText, because line ends can only be found in the decoded bytes. The
  // notice about the cut is added after both, so it is not decoded itself.
  if (txb) bytes = DecodeTxb(bytes);
  QString text = DosText(bytes);
  if (shown < data_->Size())
    text += QStringLiteral("\n\n[The first %1 bytes of %2; View as Hex shows all of it]")
                .arg(QString::fromStdString(FormatHogSize(shown)),
                     QString::fromStdString(FormatHogSize(data_->Size())));
  v_->text->setPlainText(text);
  v_->stack->setCurrentWidget(v_->text);
}

void ViewerWindow::ShowHex() { v_->stack->setCurrentWidget(v_->hex); }

void ViewerWindow::ShowLevel() {
  // A level is a megabyte or two; one far larger is no level the game loads.
  constexpr int64_t kMostRead = 64 << 20;
  QString text;
  if (data_->Size() > kMostRead) {
    text = QStringLiteral("The entry is larger than a level can be; View as Hex shows it");
  } else {
    const LevelSummary level = ReadLevel(data_->Read(0, data_->Size()), data_->Name());
    text = QString::fromLatin1(LevelSummaryText(level).c_str());
  }
  v_->text->setPlainText(text);
  v_->stack->setCurrentWidget(v_->text);
}

void ViewerWindow::ShowPicture() {
  if (!v_->imageTried) {
    v_->imageTried = true;
    std::string error;
    if (data_->Size() > MaxImageBytes) {
      error = "The picture is too large to show";
    } else if (const auto image = DecodeImage(data_->Read(0, data_->Size()), error)) {
      QImage decoded(image->Width, image->Height, QImage::Format_ARGB32);
      for (int y = 0; y < image->Height; ++y)
        std::copy_n(image->Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image->Width),
                    image->Width, reinterpret_cast<uint32_t*>(decoded.scanLine(y)));
      v_->image = decoded;
    }
    if (v_->image.isNull()) v_->pictureNote->setText(QString::fromStdString(error));
  }
  ShowSheet();
}

void ViewerWindow::SetZoom(Zoom zoom) {
  zoom_ = zoom;
  if (kind_ == ViewKind::Image || kind_ == ViewKind::Font || kind_ == ViewKind::Frames) PlacePicture();
}

// Sets the three buttons from zoom_ each time. A checkable button toggles itself on a click, so
// without this a second click on the active one would leave none pressed, and a click on another
// would leave two.
void ViewerWindow::PlacePicture() {
  v_->one->setChecked(zoom_ == Zoom::One);
  v_->two->setChecked(zoom_ == Zoom::Two);
  v_->fit->setChecked(zoom_ == Zoom::Fit);
  if (v_->image.isNull()) return;
  QSize size = v_->image.size();
  if (zoom_ == Zoom::Two) size *= 2;
  // Two pixels are kept spare, so the label fits the viewport without scroll bars. In a viewport
  // of 642 x 452, a 320 x 200 picture is fitted into 640 x 450 and comes out at 640 x 400.
  if (zoom_ == Zoom::Fit) size = size.scaled(v_->scroll->viewport()->size() - QSize(2, 2), Qt::KeepAspectRatio);
  // Pixels stay square blocks when enlarged: no smoothing of a game's palette picture.
  v_->picture->setPixmap(QPixmap::fromImage(v_->image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
  v_->picture->resize(size);
}

void ViewerWindow::ShowPalette() {
  // One byte more than a full palette file is asked for, so a longer entry still arrives longer
  // than PaletteFileSize and can be told from one of exactly that size.
  const std::string bytes = data_->Read(0, std::min<int64_t>(data_->Size(), PaletteFileSize + 1));
  const auto colours = DecodePalette(bytes);
  if (!colours) {
    v_->pictureNote->setText(QStringLiteral("A palette holds 768 bytes of colours; this entry is shorter"));
    v_->stack->setCurrentWidget(v_->pictureNote);
    return;
  }
  v_->palette->Colours = *colours;
  const auto fades = DecodeFadeTables(bytes);
  v_->palette->Fades = fades ? FadeTablePicture(*fades, *colours) : QImage();
  v_->palette->Note = fades ? QStringLiteral("256 colours; beside them the %1 fade levels, brightest at the top").arg(FadeLevels)
                            : QStringLiteral("256 colours; no fade tables: the game reads a palette file only when it "
                                             "is exactly %1 bytes, and shows black otherwise")
                                  .arg(PaletteFileSize);
  v_->stack->setCurrentWidget(v_->palette);
  v_->palette->update();
}

// Only Fit depends on the viewport's size, so only then is the picture scaled again. This also
// corrects the first placing, which the constructor does before the layout has sized the page.
void ViewerWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if ((kind_ == ViewKind::Image || kind_ == ViewKind::Font || kind_ == ViewKind::Frames) && zoom_ == Zoom::Fit)
    PlacePicture();
}

// Returns null when the entry cannot be opened. Otherwise the window deletes itself on closing, so
// the caller must not use the pointer after that.
ViewerWindow* OpenViewerWindow(QWidget* parent, AppState& state, Ui& ui, int index) {
  auto data = std::make_unique<EntryData>();
  if (!OpenEntryData(*data, state, ui, index)) return nullptr;
  auto* viewer = new ViewerWindow(std::move(data), parent);
  if (viewer->Kind() == ViewKind::Textures) {
    // The archive's palettes, the one the game pairs with the file chosen.
    std::vector<NamedPalette> palettes;
    ChosenPalette chosen;
    std::string error;
    ChoosePalette(state, ui, index, "", chosen, error);
    int at = 0;
    for (const int p : PaletteEntries(state)) {
      EntryData entry;
      if (!OpenEntryData(entry, state, ui, p)) continue;
      const auto colours = DecodePalette(entry.Read(0, 768));
      if (!colours) continue;
      // Taken before push_back, when size() is the index the new palette will get. Entries that
      // cannot be opened or decoded are skipped, so p would not do as the index.
      if (state.Entries[static_cast<size_t>(p)].Listed == chosen.From) at = static_cast<int>(palettes.size());
      palettes.push_back({state.Entries[static_cast<size_t>(p)].Listed, *colours});
    }
    // The grey ramp is added whatever the archive holds, so the list is not empty. After two
    // archive palettes it has index 2, and an empty From makes at 2 as well.
    if (chosen.From.empty()) at = static_cast<int>(palettes.size());
    palettes.push_back({"", GreyRampPalette()});
    viewer->SetPalettes(std::move(palettes), at);
  }
  viewer->setWindowFlag(Qt::Window);
  viewer->show();
  return viewer;
}

}  // namespace zaltro
