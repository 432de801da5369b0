/*
 * Stands in for the user: each question is first recorded, then answered from the front of its own
 * queue through Take. Tests fill the queues before running a command and read the records
 * afterwards. Answers left over in a queue are not reported here, so a test that cares must check
 * the queue itself.
 */
#include "scripted_ui.h"

#include <gtest/gtest.h>

namespace zaltro::test {

namespace {
// The failure is non-fatal: the command goes on with the fallback, a cancel or an empty answer for
// most questions, and the test still fails at the end.
template <typename T>
T Take(std::deque<T>& queue, const char* what, T fallback) {
  if (queue.empty()) {
    ADD_FAILURE() << "unexpected " << what << ": the script has no answer for it";
    return fallback;
  }
  T value = std::move(queue.front());
  queue.pop_front();
  return value;
}
}  // namespace

int ScriptedUi::ShowMessage(const std::string& text, int flags, const std::string& title) {
  Messages.push_back({text, flags, title});
  // A box with only an OK button takes nothing from the script, so MessageAnswers needs entries
  // just for real questions.
  if ((flags & mb::ButtonMask) == mb::Ok) return mb::IdOk;
  return Take(MessageAnswers, ("question \"" + title + ": " + text + "\"").c_str(), mb::IdCancel);
}

std::optional<std::string> ScriptedUi::CommonDialog(const CommonDialogRequest& request) {
  Dialogs.push_back(request);
  // The filter is set before the answer is taken, so the caller gets it even when the dialog is
  // cancelled.
  if (request.ChosenFilter) *request.ChosenFilter = DialogFilterAnswer;
  return Take(DialogAnswers, ("dialog \"" + request.Title + "\"").c_str(),
              std::optional<std::string>());
}

FileWindowAnswer ScriptedUi::ShowFileWindow(const FileWindowRequest& request) {
  FileWindows.push_back(request);
  return Take(FileWindowAnswers, "file window", FileWindowAnswer{});
}

std::string ScriptedUi::ShowInputWindow(const std::string& prompt, const std::string&,
                                        const std::string&) {
  InputPrompts.push_back(prompt);
  return Take(InputAnswers, "input window", std::string());
}

std::string ScriptedUi::ShowSortWindow() {
  ++SortWindowsShown;
  return Take(SortAnswers, "sort window", std::string());
}

int ScriptedUi::ShowVersionWindow() {
  ++VersionWindowsShown;
  return Take(VersionAnswers, "version question", 1);
}

std::vector<int> ScriptedUi::SelectedIndexes() {
  // SelectedIndex still returns Selected, so a test that fills SelectedRows may need to set both.
  if (!SelectedRows.empty()) return SelectedRows;
  return Ui::SelectedIndexes();
}

std::optional<std::string> ScriptedUi::AskFolder(const std::string& title, const std::string&) {
  FolderTitles.push_back(title);
  return Take(FolderAnswers, ("folder question \"" + title + "\"").c_str(),
              std::optional<std::string>());
}

OverwriteAnswer ScriptedUi::AskOverwrite(const std::string& text, const std::string& title) {
  OverwriteQuestions.push_back(title + ": " + text);
  return Take(OverwriteAnswers, ("overwrite question \"" + text + "\"").c_str(),
              OverwriteAnswer::Cancel);
}

std::vector<std::string> ScriptedUi::AskOpenFiles(const std::string& title, const std::string&) {
  // Shares its list with AskFolder, so titles of both kinds stand there in the order asked.
  FolderTitles.push_back(title);
  return Take(OpenFilesAnswers, ("files question \"" + title + "\"").c_str(),
              std::vector<std::string>());
}

bool ScriptedUi::Progress(const std::string& title, int64_t item, int64_t items, int64_t bytes,
                          int64_t totalBytes) {
  ProgressSteps.push_back(title + " " + std::to_string(item) + "/" + std::to_string(items) + " " +
                          std::to_string(bytes) + "/" + std::to_string(totalBytes));
  // The step just pushed has number size - 1. CancelAt 2 makes the third call return false; the
  // default -1 matches no step.
  return static_cast<int>(ProgressSteps.size()) - 1 != CancelAt;
}

void ScriptedUi::SetBusy(bool busy) {
  ++BusyCalls;
  // Returns to 0 when every true was matched by a false.
  BusyDepth += busy ? 1 : -1;
}

std::string ScriptedUi::Transcript() const {
  std::string out;
  for (const auto& m : Messages) out += m.Title + ": " + m.Text + "\n";
  return out;
}

}  // namespace zaltro::test
