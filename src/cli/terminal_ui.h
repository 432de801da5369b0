// The seam for a terminal. Messages go to standard error as "title: text", their lines
// joined by "; ". What a window would ask is answered from the command's arguments,
// given beforehand; any other question is answered No, or Yes with --yes.
#pragma once

#include <deque>
#include <optional>
#include <ostream>
#include <string>

#include "shell/ui.h"

namespace zaltro::cli {

class TerminalUi : public Ui {
 public:
  explicit TerminalUi(std::ostream& err) : err_(err) {}

  // --yes: questions nobody answered beforehand are answered Yes.
  bool AnswerYes = false;
  // "Which Descent?" when both mission files lie beside an archive.
  int GameVersion = 2;

  // Answers that the command's arguments give, taken in order.
  struct DialogAnswer {
    std::string Path;
    bool ReplaceOk = false;  // a save dialog may return a file that exists
  };
  std::deque<int> Answers;  // for Yes/No(/Cancel) questions, not printed
  std::deque<DialogAnswer> Dialogs;
  std::deque<FileWindowAnswer> FileWindows;
  std::deque<std::string> Inputs;
  std::deque<std::string> Sorts;

  // Messages shown and questions answered No: each means the command did not do all it
  // was asked to.
  int Problems() const { return problems_; }

  // Writes "title: text" with the lines joined by "; ".
  void Say(const std::string& title, const std::string& text);

  std::optional<std::string> CommonDialog(const CommonDialogRequest& request) override;
  FileWindowAnswer ShowFileWindow(const FileWindowRequest& request) override;
  std::string ShowInputWindow(const std::string& prompt, const std::string& title,
                              const std::string& defaultAnswer) override;
  std::string ShowSortWindow() override;
  int ShowVersionWindow() override;
  void SetBusy(bool) override {}
  int SelectedIndex() override { return selected_; }
  void SelectIndex(int row) override { selected_ = row; }
  void TableChanged() override {}

 protected:
  int ShowMessage(const std::string& text, int flags, const std::string& title) override;

 private:
  std::ostream& err_;
  int problems_ = 0;
  int selected_ = -1;
};

// "title: text" with the "\r" line breaks of text turned into "; ".
std::string TerminalLine(const std::string& title, const std::string& text);

}  // namespace zaltro::cli
