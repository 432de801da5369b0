/*
 * Shows an entry's bitmaps, sounds or music in Qt widgets and turns palette data into pictures.
 * Each view reads its entry in the constructor; when the read fails, the bitmap and sound views
 * stop building there, so the widgets created further down stay null. Thumbnails are decoded on a
 * worker thread and posted to the model on the window's thread, with a stop flag per run that ties
 * them to one palette, while the chosen bitmap is decoded directly in Select. Sounds are queued to
 * an SDL device, and music is written to a temporary MIDI file for an external synthesizer.
 */
#include "gui/media_views.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeView>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <SDL.h>

#include "app/media_commands.h"
#include "archive/music_files.h"
#include "archive/sound_files.h"
#include "gui/dialog_look.h"

namespace zaltro {

namespace {

// A thumbnail that could not be made: a red cross, as the game's own stand-in for a
// missing bitmap.
QImage FailedThumbnail() {
  QImage image(BitmapListModel::ThumbSize, BitmapListModel::ThumbSize, QImage::Format_ARGB32);
  image.fill(QColor(0, 0, 128));
  QPainter p(&image);
  p.setPen(QPen(Qt::red, 4));
  // With a box of 64 the strokes run between 8 and 56 on both axes, which keeps the 4-pixel pen
  // off the edges.
  p.drawLine(8, 8, image.width() - 8, image.height() - 8);
  p.drawLine(image.width() - 8, 8, 8, image.height() - 8);
  return image;
}

// The view's note line; for a file that cannot be read, the view's whole content, saying
// why (failure is set to it).
QLabel* NoteLabel(QWidget* view, QVBoxLayout* layout, const char* name, const EntryData& data,
                  const std::string& error, QString& failure) {
  // Only on an error is the label put into layout here; otherwise the caller has to place it, as
  // TextureView does in its top row and SoundView beside its buttons. Plain text keeps a name or
  // message from being read as rich text.
  auto* label = new QLabel(view);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  if (!error.empty()) {
    failure = Latin1(data.Name()) + QStringLiteral(": ") + Latin1(error);
    label->setText(failure);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
  }
  return label;
}

}  // namespace

// pixels must hold at least Width * Height indexes, row after row without padding. When QImage
// cannot make a picture of that size, zero included, the result is a null image, which the callers
// test for.
QImage BitmapPicture(const BitmapHeader& h, const std::vector<uint8_t>& pixels,
                     const std::array<uint32_t, 256>& palette) {
  QImage image(h.Width, h.Height, QImage::Format_ARGB32);
  if (image.isNull()) return image;
  const bool clear255 = h.Flags & BitmapFlag::Transparent, clear254 = h.Flags & BitmapFlag::SuperTransparent;
  for (int y = 0; y < h.Height; ++y) {
    auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
    const uint8_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(h.Width);
    for (int x = 0; x < h.Width; ++x) {
      const uint8_t p = row[x];
      // The palette gives only the colour, and the OR makes it opaque: 0x00102030 becomes
      // 0xff102030. Index 255 turns into 0, fully clear, only when its flag is set; without the
      // flag it is looked up like the other indexes.
      line[x] = (p == 255 && clear255) || (p == 254 && clear254) ? 0u : 0xff000000u | palette[p];
    }
  }
  return image;
}

QImage FadeTablePicture(const std::vector<uint8_t>& fades, const std::array<uint32_t, 256>& colours) {
  // A level takes 256 bytes and a shorter remainder is dropped: 8704 bytes give 34 rows, and so do
  // 8800. Fewer than 256 bytes give a null picture and the loop does not run.
  const int levels = static_cast<int>(fades.size() / 256);
  QImage image(256, levels, QImage::Format_RGB32);
  for (int level = 0; level < levels; ++level) {
    auto* line = reinterpret_cast<uint32_t*>(image.scanLine(level));
    // Two lookups for each pixel: the table turns colour c into another index for this level, and
    // colours turns that index into RGB. Colour 3 at level 2 is read from byte 2 * 256 + 3 = 515.
    for (int c = 0; c < 256; ++c)
      line[c] = 0xff000000u | colours[fades[static_cast<size_t>(level) * 256 + static_cast<size_t>(c)]];
  }
  return image;
}

// The texture file is held by reference, so it must outlive the model and keep its number of
// bitmaps: thumbs_ and errors_ are sized once here and share its row numbers.
BitmapListModel::BitmapListModel(const TextureFile& textures, QObject* parent)
    : QAbstractTableModel(parent), textures_(textures), thumbs_(textures.Bitmaps.size()),
      errors_(textures.Bitmaps.size()) {}

int BitmapListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent asks for the children of a row. Answering 0 keeps the tree view from nesting
  // the whole table under each bitmap.
  return parent.isValid() ? 0 : static_cast<int>(textures_.Bitmaps.size());
}

int BitmapListModel::columnCount(const QModelIndex& parent) const {
  // Replaces is the last column, number 5, so a POG shows 6 columns and the other layouts stop at
  // 5, before it.
  return parent.isValid() ? 0 : textures_.Layout == TextureLayout::Pog ? Replaces + 1 : Replaces;
}

QVariant BitmapListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // The captions are indexed by Column, so a column added to the enum needs its caption at the
  // same position here.
  static const char* const names[] = {"Name", "Size", "Frame", "Flags", "Average", "Replaces"};
  return section >= 0 && section <= Replaces ? QString::fromLatin1(names[section]) : QVariant();
}

QVariant BitmapListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto row = static_cast<size_t>(index.row());
  const BitmapHeader& h = textures_.Bitmaps[row];
  const QString size = QStringLiteral("%1x%2").arg(h.Width).arg(h.Height);
  if (role == Qt::ToolTipRole) {
    // Name and size go in through one arg call, which fills both places in a single pass, so a
    // "%3" within a name is not replaced in turn.
    QString tip = QStringLiteral("%1: %2, %3").arg(index.row()).arg(Latin1(h.Name), size);
    if (h.Flags) tip += QStringLiteral(", ") + Latin1(BitmapFlagText(h.Flags));
    if (h.Replaces) tip += QStringLiteral(", replaces bitmap %1").arg(h.Replaces);
    if (!errors_[row].isEmpty()) tip += QLatin1Char('\n') + errors_[row];
    return tip;
  }
  if (role == Qt::DecorationRole && index.column() == Name) {
    // The error is asked first because a failed bitmap has a null thumbnail too. Null without an
    // error means not decoded yet, and the cell stays without a picture.
    if (!errors_[row].isEmpty()) return FailedThumbnail();
    if (thumbs_[row].isNull()) return {};
    return thumbs_[row];
  }
  if (role == Qt::TextAlignmentRole && index.column() != Name && index.column() != Flags)
    return int(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case Name: return Latin1(h.Name);
    case Size: return size;
    // A negative frame number is shown as an empty cell.
    case Frame: return h.Frame < 0 ? QString() : QString::number(h.Frame);
    case Flags: return Latin1(BitmapFlagText(h.Flags));
    case Average: return static_cast<int>(h.AvgColour);
    case Replaces: return h.Replaces;
    default: return {};
  }
}

// Must run on the window's thread, since it emits a model signal, and with a row below rowCount(),
// which is not checked.
void BitmapListModel::SetThumbnail(int row, const QImage& thumbnail, const QString& error) {
  thumbs_[static_cast<size_t>(row)] = thumbnail;
  errors_[static_cast<size_t>(row)] = error;
  // Failed bitmaps count as well, so a run that was not stopped ends with filled_ equal to the
  // number of rows.
  ++filled_;
  // The whole row is reported, not just the Name cell, because the tooltip with the error belongs
  // to every column.
  emit dataChanged(index(row, Name), index(row, columnCount() - 1), {Qt::DecorationRole, Qt::ToolTipRole});
}

// data is kept by reference and read again for each bitmap shown and by the thumbnail thread, so
// the entry must outlive the view.
TextureView::TextureView(const EntryData& data, QWidget* parent)
    : QWidget(parent), data_(data), stop_(std::make_shared<std::atomic<bool>>(false)) {
  setObjectName("Tex_View");
  std::string error;
  textures_ = ReadTextureFile(SourceOf(data_), data_.Name(), error);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  about_ = NoteLabel(this, layout, "Lbl_TexAbout", data_, textures_ ? std::string() : error, failure_);
  if (!textures_) return;
  // The combo box and palettes_ run in step: an item's index is used directly as the palette's.
  // Until SetPalettes is called both hold just the grey ramp.
  palettes_.push_back({"", GreyRampPalette()});

  auto* top = new QHBoxLayout;
  QString summary = Latin1(textures_->Variant) + QStringLiteral(", %1 bitmaps").arg(textures_->Bitmaps.size());
  if (!textures_->Sounds.empty()) summary += QStringLiteral(", %1 sounds").arg(textures_->Sounds.size());
  for (const std::string& p : textures_->Problems) summary += QStringLiteral("\n") + Latin1(p);
  about_->setText(summary);
  top->addWidget(about_, 1);
  top->addWidget(new QLabel(QStringLiteral("Palette"), this));
  paletteBox_ = new QComboBox(this);
  paletteBox_->setObjectName("Cmb_Palette");
  paletteBox_->addItem(QStringLiteral("Grey ramp"));
  // activated comes only from the user's choice, not from clear, addItem or setCurrentIndex, so
  // filling the box in code does not start ChoosePalette again.
  connect(paletteBox_, &QComboBox::activated, this, [this](int i) { ChoosePalette(i); });
  top->addWidget(paletteBox_);
  // The loop number is cast to Zoom, so the captions must stay in the order of that enum: One,
  // Two, Fit.
  for (int z = 0; z < 3; ++z) {
    static const char* const captions[] = {"1x", "2x", "Fit"};
    auto* b = new QToolButton(this);
    b->setText(QString::fromLatin1(captions[z]));
    b->setObjectName(QStringLiteral("Btn_TexZoom") + QString::fromLatin1(captions[z]));
    b->setCheckable(true);
    connect(b, &QToolButton::clicked, this, [this, z] { SetZoom(static_cast<Zoom>(z)); });
    top->addWidget(b);
    zoomButtons_[z] = b;
  }
  layout->addLayout(top);

  // The model refers to the TextureFile inside textures_, which therefore must not be assigned
  // anew while the model lives. It has no Qt parent because the unique_ptr owns it.
  model_ = std::make_unique<BitmapListModel>(*textures_, nullptr);
  auto* split = new QSplitter(Qt::Horizontal, this);
  grid_ = new QTreeView(split);
  grid_->setObjectName("Lst_Bitmaps");
  grid_->setRootIsDecorated(false);
  grid_->setUniformRowHeights(true);  // 2,600 rows laid out without asking each
  grid_->setIconSize(QSize(BitmapListModel::ThumbSize, BitmapListModel::ThumbSize));
  grid_->setModel(model_.get());
  grid_->setColumnWidth(BitmapListModel::Name, BitmapListModel::ThumbSize + fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMM#00")));
  for (int c = BitmapListModel::Size; c < model_->columnCount(); ++c) grid_->resizeColumnToContents(c);
  // When no row is current the index is invalid and its row is -1, which Select takes as nothing
  // chosen.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { Select(current.row()); });
  scroll_ = new QScrollArea(split);
  scroll_->setObjectName("Scr_Bitmap");
  scroll_->setAlignment(Qt::AlignCenter);
  // Made without a parent: setWidget below hands it to the scroll area. The area does not resize
  // it by itself, so Place has to set its size.
  picture_ = new QLabel;
  picture_->setObjectName("Pic_Bitmap");
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setWordWrap(true);
  scroll_->setWidget(picture_);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  split->setSizes({360, 240});
  layout->addWidget(split, 1);
  Place();
  // Started after the window is made, so that the palettes it is given first are used.
  QMetaObject::invokeMethod(this, [this] { StartThumbnails(); }, Qt::QueuedConnection);
}

// The thread uses textures_ and data_, and destroying a std::thread that is still joinable ends
// the program, so it is joined before the members go.
TextureView::~TextureView() { StopThumbnails(); }

void TextureView::SetPalettes(std::vector<NamedPalette> palettes, int chosen) {
  // An empty list is turned away before the clamp below, whose upper bound would be -1. With three
  // palettes a chosen of 7 becomes 2, and -1 becomes 0.
  if (!textures_ || palettes.empty()) return;
  palettes_ = std::move(palettes);
  paletteBox_->clear();
  for (const NamedPalette& p : palettes_)
    paletteBox_->addItem(p.Name.empty() ? QStringLiteral("Grey ramp") : Latin1(p.Name));
  ChoosePalette(std::clamp(chosen, 0, static_cast<int>(palettes_.size()) - 1));
}

void TextureView::ChoosePalette(int index) {
  if (!textures_ || index < 0 || index >= static_cast<int>(palettes_.size())) return;
  palette_ = index;
  paletteBox_->setCurrentIndex(index);
  // The old run must be joined first, or StartThumbnails would return without doing anything. Old
  // thumbnails stay in the grid until the new run replaces them row by row; Select then draws the
  // shown bitmap in the new colours.
  StopThumbnails();
  StartThumbnails();
  Select(selected_);
}

void TextureView::StopThumbnails() {
  stop_->store(true);
  // The flag is read between bitmaps, so the window waits for the one being decoded at most, not
  // for the rest of the file.
  if (worker_.joinable()) worker_.join();
}

void TextureView::StartThumbnails() {
  // A finished thread stays joinable until it is joined. The start queued by the constructor
  // therefore does nothing when SetPalettes has already begun a run.
  if (!textures_ || worker_.joinable()) return;
  // Each run gets a flag of its own. Resetting the old one to false would let thumbnails already
  // posted by the stopped run through.
  stop_ = std::make_shared<std::atomic<bool>>(false);
  model_->RestartCount();
  // The thread reads the entry through its own calls (positioned reads of the viewer's open
  // file) and the directory, which nothing changes while it runs; each thumbnail comes back
  // to the window's thread. A run stopped for another palette is told by its flag, and what
  // it posted after is dropped.
  worker_ = std::thread([this, stop = stop_, colours = palettes_[static_cast<size_t>(palette_)].Colours] {
    const ByteSource source = SourceOf(data_);
    for (size_t i = 0; i < textures_->Bitmaps.size() && !stop->load(); ++i) {
      const BitmapHeader& h = textures_->Bitmaps[i];
      std::vector<uint8_t> pixels;
      std::string error;
      QImage thumb;
      // On failure thumb stays null and the message goes along with it, so the row is still
      // reported and counted.
      if (DecodeBitmap(source, *textures_, i, pixels, error)) {
        thumb = BitmapPicture(h, pixels, colours);
        // Scaled to the box, up or down, as blocks: a 16 x 16 sprite is as easy to see as a 64 x 64 wall.
        if (!thumb.isNull())
          thumb = thumb.scaled(BitmapListModel::ThumbSize, BitmapListModel::ThumbSize, Qt::KeepAspectRatio,
                               Qt::FastTransformation);
      }
      QMetaObject::invokeMethod(
          this,
          [this, stop, row = static_cast<int>(i), thumb, message = Latin1(error)] {
            if (!stop->load()) model_->SetThumbnail(row, thumb, message);
          },
          Qt::QueuedConnection);
    }
  });
}

// Also called when the palette changes, to draw the same row again. A row out of range, such as
// the starting -1, clears the picture.
void TextureView::Select(int row) {
  selected_ = row;
  shown_ = QImage();
  if (!textures_ || row < 0 || row >= static_cast<int>(textures_->Bitmaps.size())) {
    Place();
    return;
  }
  // Setting the current index calls Select again through currentChanged. That inner call finds the
  // row already current, so it goes no deeper.
  if (grid_->currentIndex().row() != row) grid_->setCurrentIndex(model_->index(row, 0));
  const BitmapHeader& h = textures_->Bitmaps[static_cast<size_t>(row)];
  std::vector<uint8_t> pixels;
  std::string error;
  QString text = QStringLiteral("%1: %2, %3x%4, %5").arg(row).arg(Latin1(h.Name)).arg(h.Width).arg(h.Height).arg(Latin1(BitmapFlagText(h.Flags)));
  if (h.Replaces) text += QStringLiteral(", replaces bitmap %1").arg(h.Replaces);
  if (DecodeBitmap(SourceOf(data_), *textures_, static_cast<size_t>(row), pixels, error))
    shown_ = BitmapPicture(h, pixels, palettes_[static_cast<size_t>(palette_)].Colours);
  else
    text += QLatin1Char('\n') + Latin1(error);
  picture_->setToolTip(text);
  about_->setToolTip(text);
  picture_->clear();
  if (shown_.isNull()) picture_->setText(text);
  Place();
}

void TextureView::SetZoom(Zoom zoom) {
  zoom_ = zoom;
  Place();
}

void TextureView::Place() {
  if (!textures_) return;
  // A checkable button flips itself when clicked, so clicking the active zoom would leave it
  // unchecked. Setting all three from zoom_ keeps exactly one down.
  for (int z = 0; z < 3; ++z) zoomButtons_[z]->setChecked(static_cast<int>(zoom_) == z);
  if (shown_.isNull()) {  // the bitmap's failure, as text
    // The width is fixed so that the wrapped text gets its height from it, with at least 100
    // pixels while the viewport is still narrow.
    picture_->setFixedWidth(std::max(100, scroll_->viewport()->width() - 4));
    picture_->adjustSize();
    return;
  }
  // Undoes the fixed width a text has set, which would otherwise hold the next picture to that
  // width.
  picture_->setMinimumWidth(0);
  picture_->setMaximumWidth(QWIDGETSIZE_MAX);
  QSize size = shown_.size();
  if (zoom_ == Zoom::Two) size *= 2;
  // The largest size of the same shape that fits: a 320 x 200 bitmap in a viewport of 402 x 300
  // has 400 x 298 to fill and becomes 400 x 250.
  if (zoom_ == Zoom::Fit) size = size.scaled(scroll_->viewport()->size() - QSize(2, 2), Qt::KeepAspectRatio);
  picture_->setPixmap(QPixmap::fromImage(shown_.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
  picture_->resize(size);
}

void TextureView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only Fit depends on the window's size; the other zooms keep the picture they have.
  if (zoom_ == Zoom::Fit) Place();
}

SoundView::SoundView(const EntryData& data, QWidget* parent) : QWidget(parent), data_(data) {
  setObjectName("Snd_View");
  std::string error;
  std::vector<std::string> problems;
  const ByteSource source = SourceOf(data_);
  const std::string head = data_.Read(0, 16);
  // The name and the first 16 bytes decide which reader is used. Anything not taken for a sound
  // file is read as a texture file, for the sounds it may hold.
  if (IsSoundFile(data_.Name(), head)) {
    if (const auto s = ReadSoundFile(source, data_.Name(), problems, error)) sounds_ = *s;
  } else if (const auto t = ReadTextureFile(source, data_.Name(), error)) {
    sounds_ = t->Sounds;
    if (sounds_.empty()) error = "it holds no sounds";
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  status_ = NoteLabel(this, layout, "Lbl_SoundStatus", data_, error, failure_);
  if (!error.empty()) return;
  list_ = new QTreeWidget(this);
  list_->setObjectName("Lst_Sounds");
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Length"), QStringLiteral("Rate"),
                          QStringLiteral("Seconds")});
  // Rows are added in the order of sounds_, and Play uses the row as an index into it, so the list
  // must not be sorted. A length of 22050 at rate 11025 shows as 2.00 seconds.
  for (const SoundHeader& s : sounds_) {
    auto* item = new QTreeWidgetItem(list_, {Latin1(s.Name), QString::number(s.Length), QString::number(s.Rate),
                                              QString::number(static_cast<double>(s.Length) / s.Rate, 'f', 2)});
    for (int c = 1; c < 4; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
  }
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  connect(list_, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { Play(list_->indexOfTopLevelItem(item)); });
  layout->addWidget(list_, 1);
  auto* buttons = new QHBoxLayout;
  play_ = new QPushButton(QStringLiteral("Play"), this);
  play_->setObjectName("Btn_Play");
  stop_ = new QPushButton(QStringLiteral("Stop"), this);
  stop_->setObjectName("Btn_Stop");
  // With no current item the index is -1, which Play answers with a request to choose a sound.
  connect(play_, &QPushButton::clicked, this, [this] { Play(list_->indexOfTopLevelItem(list_->currentItem())); });
  connect(stop_, &QPushButton::clicked, this, [this] { Stop(); });
  buttons->addWidget(play_);
  buttons->addWidget(stop_);
  buttons->addWidget(status_, 1);
  layout->addLayout(buttons);
  QString summary = QStringLiteral("%1 sounds").arg(sounds_.size());
  for (const std::string& p : problems) summary += QStringLiteral("; ") + Latin1(p);
  status_->setText(summary);
  if (!sounds_.empty()) list_->setCurrentItem(list_->topLevelItem(0));
}

SoundView::~SoundView() {
  if (device_) SDL_CloseAudioDevice(device_);
}

QString SoundView::Status() const { return status_->text(); }

bool SoundView::Play(int row) {
  if (row < 0 || row >= static_cast<int>(sounds_.size())) {
    status_->setText(QStringLiteral("Choose a sound to play"));
    return false;
  }
  const SoundHeader& s = sounds_[static_cast<size_t>(row)];
  std::vector<uint8_t> samples;
  std::string error;
  // The row and the samples are checked before the device is touched, so a sound that cannot be
  // decoded does not cut off the one playing.
  if (!DecodeSound(SourceOf(data_), s, samples, error)) {
    status_->setText(Latin1(error));
    return false;
  }
  // The rate is fixed when a device is opened and sounds may differ in theirs, so each one gets a
  // newly opened device. Closing the old one also ends the sound still playing; 0 stands for no
  // device.
  if (device_) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    status_->setText(QStringLiteral("No sound can be played here: ") + QString::fromUtf8(SDL_GetError()));
    return false;
  }
  // The engine's own format: 8-bit unsigned mono at the sound's rate (digi_mixer.cpp).
  SDL_AudioSpec want{};
  // The struct starts zeroed, so its callback is null, which SDL requires of a device fed by
  // SDL_QueueAudio. A buffer of 1024 samples lasts about 93 ms at 11025 Hz.
  want.freq = s.Rate;
  want.format = AUDIO_U8;
  want.channels = 1;
  want.samples = 1024;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (!device_) {
    status_->setText(QStringLiteral("No sound can be played here: ") + QString::fromUtf8(SDL_GetError()));
    return false;
  }
  if (!samples.empty() && SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size())) != 0) {
    status_->setText(QStringLiteral("The sound could not be played: ") + QString::fromUtf8(SDL_GetError()));
    return false;
  }
  // SDL opens a device paused; the queued samples are heard only from here on.
  SDL_PauseAudioDevice(device_, 0);
  status_->setText(QStringLiteral("Playing %1 (%2 s)")
                       .arg(Latin1(s.Name), QString::number(static_cast<double>(samples.size()) / s.Rate, 'f', 2)));
  return true;
}

void SoundView::Stop() {
  if (device_) {
    // Emptying the queue keeps the rest of the sound from going on later. The device stays open
    // until the next Play or the destructor closes it.
    SDL_ClearQueuedAudio(device_);
    SDL_PauseAudioDevice(device_, 1);
  }
  status_->setText(QStringLiteral("Stopped"));
}

MusicView::MusicView(const EntryData& data, QWidget* parent) : QWidget(parent) {
  setObjectName("Mus_View");
  auto* layout = new QVBoxLayout(this);
  text_ = new QLabel(this);
  text_->setObjectName("Lbl_Music");
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(true);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(text_, 1);
  std::string error;
  // The size is tested before reading, so an entry over the limit is never loaded into memory.
  const std::string bytes = data.Size() > MaxMusicBytes ? std::string() : data.Read(0, data.Size());
  const auto header = data.Size() > MaxMusicBytes ? std::nullopt : ReadHmpHeader(bytes, error);
  if (data.Size() > MaxMusicBytes) {
    summary_ = QStringLiteral("The entry is too large to be music");
  } else if (!header) {
    summary_ = QStringLiteral("This is not music the game plays: ") + Latin1(error);
  } else if (const auto midi = HmpToMidi(bytes, error)) {
    // midi_ is filled in this branch alone; staying empty in the others is what disables the Play
    // button and makes Play return false.
    midi_ = *midi;
    summary_ = QStringLiteral("HMP music: %1 tracks, tempo %2\nAs a standard MIDI file: %3 bytes (zaltro-cli "
                              "export --as mid writes it).")
                   .arg(header->Tracks)
                   .arg(header->Tempo)
                   .arg(midi_.size());
  } else {
    summary_ = QStringLiteral("HMP music: %1 tracks, tempo %2\nIt cannot be converted to MIDI: ")
                   .arg(header->Tracks)
                   .arg(header->Tempo) +
               Latin1(error);
  }
  text_->setText(summary_);
  // A synthesizer on the PATH: timidity plays a MIDI file as it is; fluidsynth needs a
  // sound font, the system's General MIDI one when there is one.
  if (const QString timidity = QStandardPaths::findExecutable(QStringLiteral("timidity")); !timidity.isEmpty()) {
    // player_ holds the program first, then the arguments that go before the file name. It stays
    // empty when no synthesizer is found, or only fluidsynth without this sound font.
    player_ = {timidity, QStringLiteral("-q")};
  } else if (const QString fluid = QStandardPaths::findExecutable(QStringLiteral("fluidsynth")); !fluid.isEmpty()) {
    const QString font = QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2");
    if (QFileInfo::exists(font)) player_ = {fluid, QStringLiteral("-ni"), font};
  }
  auto* buttons = new QHBoxLayout;
  play_ = new QPushButton(QStringLiteral("Play"), this);
  play_->setObjectName("Btn_Play");
  stop_ = new QPushButton(QStringLiteral("Stop"), this);
  stop_->setObjectName("Btn_Stop");
  status_ = new QLabel(this);
  status_->setObjectName("Lbl_MusicStatus");
  status_->setTextFormat(Qt::PlainText);
  buttons->addWidget(play_);
  buttons->addWidget(stop_);
  buttons->addWidget(status_, 1);
  layout->addLayout(buttons);
  connect(play_, &QPushButton::clicked, this, [this] { Play(); });
  connect(stop_, &QPushButton::clicked, this, [this] { Stop(); });
  play_->setEnabled(!midi_.empty() && !player_.isEmpty());
  stop_->setEnabled(false);
  status_->setText(player_.isEmpty() ? QStringLiteral("No MIDI synthesizer (timidity or fluidsynth) is installed to play it")
                                     : QStringLiteral("Plays through ") + QFileInfo(player_.front()).fileName());
}

// Stop still sets the status label and a button; as child widgets they are destroyed only after
// this body has run.
MusicView::~MusicView() { Stop(); }

QString MusicView::Status() const { return status_->text(); }

bool MusicView::Play() {
  if (midi_.empty() || player_.isEmpty()) return false;
  // The earlier player is ended before file_ is replaced, because replacing it deletes the file
  // that player may be reading.
  Stop();
  file_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/zaltro-XXXXXX.mid"));
  // The flush matters because another process opens the file by its name and sees only what has
  // left this one's buffer. file_ is a member so that the file exists for as long as it is played.
  if (!file_->open() || file_->write(midi_.data(), static_cast<qint64>(midi_.size())) != static_cast<qint64>(midi_.size()) ||
      !file_->flush()) {
    status_->setText(QStringLiteral("The MIDI file could not be written: ") + file_->errorString());
    file_.reset();
    return false;
  }
  process_ = new QProcess(this);
  process_->setProgram(player_.front());
  // The first element is the program and is left out: for fluidsynth the arguments become -ni, the
  // sound font, then the MIDI file.
  process_->setArguments(player_.mid(1) << file_->fileName());
  process_->setStandardOutputFile(QProcess::nullDevice());
  process_->setStandardErrorFile(QProcess::nullDevice());
  // The process object is kept after it ends, as this runs inside its own signal; the next Stop,
  // also called by Play and the destructor, deletes it.
  connect(process_, &QProcess::finished, this, [this] {
    stop_->setEnabled(false);
    status_->setText(QStringLiteral("Played"));
  });
  process_->start();
  // Blocks the window until the program has started, for 5 seconds at the longest.
  if (!process_->waitForStarted(5000)) {
    status_->setText(QStringLiteral("The synthesizer could not be started: ") + process_->errorString());
    delete process_;
    process_ = nullptr;
    return false;
  }
  stop_->setEnabled(true);
  status_->setText(QStringLiteral("Playing through ") + QFileInfo(player_.front()).fileName());
  return true;
}

void MusicView::Stop() {
  if (process_) {
    // Disconnected before the kill, since waitForFinished would otherwise deliver finished and
    // show "Played" for music that was cut short.
    process_->disconnect(this);
    if (process_->state() != QProcess::NotRunning) {
      process_->kill();
      process_->waitForFinished(2000);
    }
    delete process_;
    process_ = nullptr;
    status_->setText(QStringLiteral("Stopped"));
  }
  stop_->setEnabled(false);
}

}  // namespace zaltro
