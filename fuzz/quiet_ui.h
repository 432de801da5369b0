// What the archive targets share: the seam they run their commands through (every
// question answered with No or Cancel, the messages counted), and a write of what was read.
#pragma once

#include <optional>
#include <string>

#include <unistd.h>

#include "app/hog_save.h"
#include "app/ui.h"
#include "fuzz_support.h"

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

// The bytes the writer makes of state (read from input) in a new file at output.
inline std::string WrittenAgain(zaltro::AppState& state, zaltro::Ui& ui, const std::string& input,
                                const std::string& output) {
  std::error_code error;
  unlink(output.c_str());
  zaltro::FileHandle out = zaltro::CreateNewFile(output, error);
  zaltro::FileHandle source = zaltro::OpenForReading(input, error);
  if (!out.IsOpen() || !source.IsOpen()) Fail("cannot open the scratch files");
  if (!WriteHog(state, ui, out, &source)) Fail("writing what could be read failed");
  if (out.Close()) Fail("closing the written file failed");
  std::string bytes;
  if (!ReadWhole(output, bytes)) Fail("the written file cannot be read");
  return bytes;
}

}  // namespace zaltro::fuzz
