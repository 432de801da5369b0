// The look inside an entry: a window of its own beside the main window, showing the entry
// decoded as its kind asks (TXB as text, text, a picture at 1x, 2x or the window's size, a
// palette as 256 swatches) or as hex lines with offsets, which page through the entry a
// block at a time. The window reads through its own open file (EntryData), so it stays
// right while the table changes.
#pragma once

#include <list>
#include <map>
#include <memory>

#include <QAbstractScrollArea>
#include <QDialog>

#include "app/hog_commands.h"
#include "gui/media_views.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace zaltro {

// Hex lines of an entry of any size: only the lines on the screen are made, from blocks of
// the entry read as they are needed; a few blocks are kept (1 MiB whatever the size).
class HexView : public QAbstractScrollArea {
 public:
  HexView(const EntryData& data, QWidget* parent);
  int64_t LineCount() const;
  int64_t TopLine() const;
  void ScrollTo(int64_t line);
  QString LineText(int64_t line) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  static constexpr int64_t BlockSize = 64 * 1024;
  static constexpr size_t KeptBlocks = 16;
  const std::string& Block(int64_t block) const;
  int VisibleLines() const;
  void Place();
  const EntryData& data_;
  mutable std::map<int64_t, std::string> blocks_;
  mutable std::list<int64_t> order_;
};

class ViewerWindow : public QDialog {
  Q_OBJECT

 public:
  // Text views hold at most this much of an entry; the hex view shows all of it.
  static constexpr int64_t TextLimit = 4 * 1024 * 1024;

  ViewerWindow(std::unique_ptr<EntryData> data, QWidget* parent = nullptr);
  ~ViewerWindow() override;

  ViewKind Kind() const { return kind_; }
  // Shows the entry as kind (one of those the box offers for it).
  void ShowAs(ViewKind kind);
  enum class Zoom { One, Two, Fit };
  void SetZoom(Zoom zoom);
  // The picture as decoded (null when the entry is not one); a font's glyph sheet.
  const QImage& Picture() const;
  // The palettes a texture file's bitmaps can be shown through, and the one they are.
  void SetPalettes(std::vector<NamedPalette> palettes, int chosen);
  // The views of the game's own files (null until shown).
  TextureView* Textures() const;
  SoundView* Sounds() const;
  MusicView* Music() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowText(bool txb);
  void ShowHex();
  void ShowPicture();
  void ShowPalette();
  void ShowMedia(ViewKind kind);
  void ShowFont();
  void ShowFrames();
  void ShowLevel();
  // Shows v_->image (made by the caller on the first showing) or, when null, the note.
  void ShowSheet();
  void PlacePicture();

  std::unique_ptr<EntryData> data_;
  ViewKind kind_ = ViewKind::Hex;
  Zoom zoom_ = Zoom::One;
  bool fitted_ = false;
  struct Views;
  std::unique_ptr<Views> v_;
};

// Opens a viewer for entry index of the table (after the data check's message, nothing).
ViewerWindow* OpenViewerWindow(QWidget* parent, AppState& state, Ui& ui, int index);

}  // namespace zaltro
