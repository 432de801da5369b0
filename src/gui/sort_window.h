// The sort window Frm_Sort: how the entry list is to be sorted. Its tag is "1" (by type,
// also Enter), "2" (by name), "0" (Cancel, also Esc) or "" (closed by its close box).
#pragma once

#include <string>

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace zaltro {

class SortWindow : public QDialog {
  Q_OBJECT

 public:
  explicit SortWindow(QWidget* parent);

  const QString& Tag() const { return tag_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Answer(const char* tag);

  QLabel* label1_;
  QPushButton* byType_;
  QPushButton* byName_;
  QPushButton* cancel_;
  QWidget* frame_;
  QString tag_;
};

// Shows the window modally at its fixed place on the screen and returns its tag.
std::string RunSortWindow(QWidget* parent);

}  // namespace zaltro
