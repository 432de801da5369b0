// The viewer's views of the game's own files: a texture file's bitmaps as a grid of
// thumbnails (decoded through a palette on a thread of their own, so that the window stays
// responsive on a PIG of thousands) with the chosen bitmap at 1x, 2x or fit; a sound file's
// sounds as a list that plays the chosen one. Sounds play through SDL2's audio, which the
// viewer already links for its pictures: it takes the game's 8-bit unsigned samples at
// their own rate as they are (as the engine hands them to SDL), where Qt Multimedia would
// add a module and a media back end to the packages for the same few lines.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>
#include <QImage>
#include <QWidget>

#include "archive/entry_view.h"
#include "archive/texture_files.h"

class QComboBox;
class QLabel;
class QTreeView;
class QProcess;
class QPushButton;
class QTemporaryFile;
class QScrollArea;
class QToolButton;
class QTreeWidget;

namespace zaltro {

// A palette the viewer offers, by the name of the entry it came from.
struct NamedPalette {
  std::string Name;  // "" for the grey ramp
  std::array<uint32_t, 256> Colours{};
};

// The bitmaps of a texture file: one row each (its thumbnail, filled in when decoded, and
// name; its size; frame; flags; average colour; for a POG the bitmap it replaces).
class BitmapListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int ThumbSize = 64;
  BitmapListModel(const TextureFile& textures, QObject* parent);
  enum Column { Name, Size, Frame, Flags, Average, Replaces };
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The bitmap's thumbnail (null image for one that failed, with its error).
  void SetThumbnail(int row, const QImage& thumbnail, const QString& error);
  int Filled() const { return filled_; }
  // A new run of thumbnails (another palette) counts from none again.
  void RestartCount() { filled_ = 0; }

 private:
  const TextureFile& textures_;
  std::vector<QImage> thumbs_;
  std::vector<QString> errors_;
  int filled_ = 0;
};

// A bitmap's indexes as a picture through palette: 255 clear in a transparent bitmap, 254
// in a super-transparent one, as the game leaves them undrawn.
QImage BitmapPicture(const BitmapHeader& header, const std::vector<uint8_t>& pixels,
                     const std::array<uint32_t, 256>& palette);

class TextureView : public QWidget {
  Q_OBJECT

 public:
  TextureView(const EntryData& data, QWidget* parent);
  ~TextureView() override;

  // The palettes to choose from and the one to start with; the thumbnails are made (again)
  // through the chosen one.
  void SetPalettes(std::vector<NamedPalette> palettes, int chosen);
  void ChoosePalette(int index);
  // Why the file could not be read, or "" when its bitmaps are shown.
  const QString& Failure() const { return failure_; }
  BitmapListModel* Model() const { return model_.get(); }
  // Shows bitmap row (as a click on its thumbnail does).
  void Select(int row);
  // The bitmap shown at its own size (null when none, or it failed).
  const QImage& Shown() const { return shown_; }
  enum class Zoom { One, Two, Fit };
  void SetZoom(Zoom zoom);
  QLabel* ShownLabel() const { return picture_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void StartThumbnails();
  void StopThumbnails();
  void Place();

  const EntryData& data_;
  std::optional<TextureFile> textures_;
  QString failure_;
  std::unique_ptr<BitmapListModel> model_;
  std::vector<NamedPalette> palettes_;
  int palette_ = 0;
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> stop_;
  QComboBox* paletteBox_ = nullptr;
  QTreeView* grid_ = nullptr;
  QLabel* about_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLabel* picture_ = nullptr;
  QToolButton* zoomButtons_[3] = {};
  QImage shown_;
  Zoom zoom_ = Zoom::One;
  int selected_ = -1;
};

// The sounds of a sound file (or of a D1 PIG) with Play and Stop.
class SoundView : public QWidget {
  Q_OBJECT

 public:
  SoundView(const EntryData& data, QWidget* parent);
  ~SoundView() override;
  const QString& Failure() const { return failure_; }
  QTreeWidget* List() const { return list_; }
  // Plays sound row; false (with the reason shown) when it cannot.
  bool Play(int row);
  void Stop();
  // What the last Play or failure said.
  QString Status() const;

 private:
  const EntryData& data_;
  std::vector<SoundHeader> sounds_;
  QString failure_;
  QTreeWidget* list_ = nullptr;
  QPushButton* play_ = nullptr;
  QPushButton* stop_ = nullptr;
  QLabel* status_ = nullptr;
  uint32_t device_ = 0;
};

// An HMP summarised, with Play when a MIDI synthesizer is at hand: the MIDI file the
// engine's conversion gives, handed to timidity (or fluidsynth with the system's General
// MIDI sound font), as a program of its own with a fixed argument list. Zaltro has no
// synthesizer of its own: a sound font is data it cannot ship.
class MusicView : public QWidget {
  Q_OBJECT

 public:
  MusicView(const EntryData& data, QWidget* parent);
  ~MusicView() override;
  const QString& Summary() const { return summary_; }
  // The synthesizer found ("" when none): the program, then the arguments before the file.
  const QStringList& Player() const { return player_; }
  bool Play();
  void Stop();
  QString Status() const;

 private:
  std::string midi_;
  QString summary_;
  QStringList player_;
  QLabel* text_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* play_ = nullptr;
  QPushButton* stop_ = nullptr;
  QProcess* process_ = nullptr;
  std::unique_ptr<QTemporaryFile> file_;
};

// A palette's fade tables as a picture: a row per light level, brightest at the top, each
// colour as the level shows it.
QImage FadeTablePicture(const std::vector<uint8_t>& fades, const std::array<uint32_t, 256>& colours);

}  // namespace zaltro
