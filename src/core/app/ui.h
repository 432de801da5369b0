// The seam between the commands and whatever shows them: the Qt main window in the
// editor, the terminal in zaltro-cli, a script of answers in the tests. A command shows
// its messages and asks its questions through this interface in the middle of its work.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace zaltro {

// Message-box flags and answers, with the values of the original platform.
namespace mb {
inline constexpr int Ok = 0;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int IconStop = 16;
inline constexpr int IconQuestion = 32;
inline constexpr int IconExclamation = 48;
inline constexpr int IconInformation = 64;
inline constexpr int ButtonMask = 0x0f;
inline constexpr int IconMask = 0xf0;

inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;
}  // namespace mb

// The common open/save dialog. Filter is "Description|pattern|Description|pattern".
struct CommonDialogRequest {
  bool Save = false;
  std::string Title;
  std::string Filter;
  std::string InitialName;       // proposed file name (may be a full path)
  std::string InitialDir;        // "" = the current directory
  bool FileMustExist = false;    // open: only an existing file can be chosen
  bool ConfirmOverwrite = false; // save: ask before replacing an existing file
  int* ChosenFilter = nullptr;   // when given, receives the filter line left chosen (from 0)
};

// The program's own file window (used by Add and Extract).
struct FileWindowRequest {
  std::string Caption;                // "Open" or "Save file"
  std::string ConfirmCaption;         // "Open" or "Save"
  std::vector<std::string> Patterns;  // the pattern box's list, first one applied
  std::string InitialName;            // the name box's text
  std::string Folder;                 // where the lists start; "" = the process's current folder
};

// The overwrite question of a command on several entries.
enum class OverwriteAnswer { Yes, YesToAll, No, NoToAll, Cancel };

struct FileWindowAnswer {
  std::string Dir;   // the directory shown last (after Cancel too: the next window starts there)
  std::string File;  // the name box's text; "" after Cancel or the close box
};

class Ui {
 public:
  virtual ~Ui() = default;

  // Shows a message. Lines of text are separated by "\r". An empty title shows the
  // program's title. Returns one of the mb::Id* answers.
  int MsgBox(const std::string& text, int flags = mb::Ok, const std::string& title = "");

  // A question whose buttons carry captions of their own (the last one is what Esc and the
  // close box answer), with the question icon: the index of the button pressed. Unless a
  // window shows the captions, it is asked as Yes/No/Cancel (Yes/No for two buttons).
  virtual int AskChoice(const std::string& text, const std::string& title,
                        const std::vector<std::string>& buttons);

  // Returns the chosen path, or nothing when the user cancelled.
  virtual std::optional<std::string> CommonDialog(const CommonDialogRequest& request) = 0;
  virtual FileWindowAnswer ShowFileWindow(const FileWindowRequest& request) = 0;
  // The input window's answer: the typed text after OK, "" after Cancel or the close box.
  virtual std::string ShowInputWindow(const std::string& prompt, const std::string& title,
                                      const std::string& defaultAnswer) = 0;
  // The sort window's tag: "1" by type, "2" by name, "0" Cancel, "" closed.
  virtual std::string ShowSortWindow() = 0;
  // "Which Descent?": 1 or 2.
  virtual int ShowVersionWindow() = 0;

  virtual void SetBusy(bool busy) = 0;
  // The entry list's selected row, -1 for none.
  virtual int SelectedIndex() = 0;
  virtual void SelectIndex(int row) = 0;
  // The table, the archive name, the mission indicator or the counts changed: the
  // entry list and the labels are to be shown anew.
  virtual void TableChanged() = 0;
  // Only the mission changed (looked for and read after an open): the mission indicator is
  // to be shown anew. The default shows everything anew.
  virtual void MissionChanged() { TableChanged(); }
  virtual void Repaint() {}

  // Every selected row (ascending), when the list takes more than one. The default is
  // the one selected row, or none.
  virtual std::vector<int> SelectedIndexes();
  // A folder for a command on several entries; nothing when cancelled (or when this side
  // cannot ask, as the default does).
  virtual std::optional<std::string> AskFolder(const std::string& title,
                                               const std::string& initialDir);
  // "Replace this file?" with Yes, Yes to all, No, No to all and Cancel. The default asks a
  // Yes/No/Cancel message box, which has no "to all".
  virtual OverwriteAnswer AskOverwrite(const std::string& text, const std::string& title);
  // Several existing files at once (the desktop's file dialog); none when cancelled (or
  // when this side cannot ask, as the default does).
  virtual std::vector<std::string> AskOpenFiles(const std::string& title,
                                                const std::string& initialDir);

  // Progress of a long command (a save, an extract or export of several entries, an add of
  // several files): item of items done, bytes of totalBytes. False when the user asked to
  // stop; the command then leaves everything as before it. ProgressDone ends what one
  // command showed. The defaults show nothing and never stop.
  virtual bool Progress(const std::string& title, int64_t item, int64_t items, int64_t bytes,
                        int64_t totalBytes);
  virtual void ProgressDone() {}

  // A file action that failed for the system's reason error, about file (or "" when the
  // message names none). The editor shows its own words, text and title, in a message box;
  // a terminal names the file and the reason instead.
  virtual void FileError(const std::string& file, const std::error_code& error,
                         const std::string& text, int flags, const std::string& title);

 protected:
  virtual int ShowMessage(const std::string& text, int flags, const std::string& title) = 0;
};

// The progress of one command, ended on every way out.
class ProgressScope {
 public:
  ProgressScope(Ui& ui, std::string title) : ui_(ui), title_(std::move(title)) {}
  ~ProgressScope() { ui_.ProgressDone(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;
  bool Step(int64_t item, int64_t items, int64_t bytes, int64_t totalBytes) {
    return ui_.Progress(title_, item, items, bytes, totalBytes);
  }

 private:
  Ui& ui_;
  std::string title_;
};

// Busy pointer for the length of a scope, off again on every way out.
class BusyPointer {
 public:
  explicit BusyPointer(Ui& ui) : ui_(ui) { ui_.SetBusy(true); }
  ~BusyPointer() { ui_.SetBusy(false); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  Ui& ui_;
};

// The error trap of a command: the error's description, ", #" and its number, title "Error"
// (through FileError, about file).
void ShowErrorTrap(Ui& ui, const std::error_code& error, const std::string& file = "");
std::string ErrorTrapText(const std::error_code& error);
// The error line of the messages that name a failed file action: "Error #" number ", "
// description.
std::string ErrorNumberText(const std::error_code& error);

}  // namespace zaltro
