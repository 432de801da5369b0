// A seam for tests: every message is recorded with its exact text, flags and title, and
// every question is answered from a script. A question that the script did not expect
// fails the test.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/ui.h"

namespace zaltro::test {

struct RecordedMessage {
  std::string Text;
  int Flags = 0;
  std::string Title;
  bool operator==(const RecordedMessage&) const = default;
};

class ScriptedUi : public Ui {
 public:
  // Scripted answers, taken in order.
  std::deque<int> MessageAnswers;                        // for Yes/No(/Cancel) questions
  std::deque<std::optional<std::string>> DialogAnswers;  // common dialog: path or cancel
  int DialogFilterAnswer = 0;                            // the filter line left chosen
  std::deque<FileWindowAnswer> FileWindowAnswers;
  std::deque<std::string> InputAnswers;
  std::deque<std::string> SortAnswers;
  std::deque<int> VersionAnswers;
  std::deque<std::optional<std::string>> FolderAnswers;
  std::deque<OverwriteAnswer> OverwriteAnswers;
  std::deque<std::vector<std::string>> OpenFilesAnswers;
  // Several selected rows; when empty, Selected alone (or nothing) is the selection.
  std::vector<int> SelectedRows;

  // What the command did.
  std::vector<RecordedMessage> Messages;
  std::vector<CommonDialogRequest> Dialogs;
  std::vector<FileWindowRequest> FileWindows;
  std::vector<std::string> InputPrompts;
  int SortWindowsShown = 0;
  int VersionWindowsShown = 0;
  int BusyDepth = 0;
  int BusyCalls = 0;
  int TableChanges = 0;
  int Repaints = 0;
  int Selected = -1;
  std::vector<std::string> FolderTitles;
  std::vector<std::string> OverwriteQuestions;
  // Progress: each step as "title item/items bytes/total"; the step of number CancelAt
  // (counted from 0 over the whole test) answers "stop".
  std::vector<std::string> ProgressSteps;
  int CancelAt = -1;
  int ProgressEnds = 0;

  std::optional<std::string> CommonDialog(const CommonDialogRequest& request) override;
  FileWindowAnswer ShowFileWindow(const FileWindowRequest& request) override;
  std::string ShowInputWindow(const std::string& prompt, const std::string& title,
                              const std::string& defaultAnswer) override;
  std::string ShowSortWindow() override;
  int ShowVersionWindow() override;
  void SetBusy(bool busy) override;
  int SelectedIndex() override { return Selected; }
  void SelectIndex(int row) override { Selected = row; }
  void TableChanged() override { ++TableChanges; }
  void Repaint() override { ++Repaints; }
  std::vector<int> SelectedIndexes() override;
  std::optional<std::string> AskFolder(const std::string& title,
                                       const std::string& initialDir) override;
  OverwriteAnswer AskOverwrite(const std::string& text, const std::string& title) override;
  std::vector<std::string> AskOpenFiles(const std::string& title,
                                        const std::string& initialDir) override;
  bool Progress(const std::string& title, int64_t item, int64_t items, int64_t bytes,
                int64_t totalBytes) override;
  void ProgressDone() override { ++ProgressEnds; }

  // Messages as "title: text" lines, handy in failure output.
  std::string Transcript() const;

 protected:
  int ShowMessage(const std::string& text, int flags, const std::string& title) override;
};

}  // namespace zaltro::test
