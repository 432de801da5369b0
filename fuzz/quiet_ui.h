// The seam the archive targets run their commands through: every question answered with
// No or Cancel, the messages counted.
#pragma once

#include <optional>
#include <string>

#include "app/ui.h"

namespace zaltro::fuzz {

// A seam that answers every question with No or Cancel and counts the messages.
class QuietUi : public zaltro::Ui {
 public:
  int MessageCount = 0;

  std::optional<std::string> CommonDialog(const zaltro::CommonDialogRequest&) override { return {}; }
  zaltro::FileWindowAnswer ShowFileWindow(const zaltro::FileWindowRequest&) override { return {}; }
  std::string ShowInputWindow(const std::string&, const std::string&,
                              const std::string&) override {
    return "";
  }
  std::string ShowSortWindow() override { return "0"; }
  int ShowVersionWindow() override { return 1; }
  void SetBusy(bool) override {}
  int SelectedIndex() override { return -1; }
  void SelectIndex(int) override {}
  void TableChanged() override {}

 protected:
  int ShowMessage(const std::string&, int flags, const std::string&) override {
    ++MessageCount;
    namespace mb = zaltro::mb;
    return (flags & mb::ButtonMask) == mb::Ok ? mb::IdOk : mb::IdNo;
  }
};

}  // namespace zaltro::fuzz
