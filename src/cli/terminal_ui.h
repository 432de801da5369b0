// The seam for a terminal. Every message goes to standard error as one line
// "zaltro-cli: FILE: text", its lines joined by "; " (a box's title means nothing on a
// terminal). A question is answered No, or Yes with --yes, and the answer is printed with
// it. The commands run plain operations and decide their exit status from what those
// return: nothing here counts what was shown.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ui.h"

namespace zaltro::cli {

class TerminalUi : public Ui {
 public:
  explicit TerminalUi(std::ostream& err) : err_(err) {}

  // --yes: questions are answered Yes.
  bool AnswerYes = false;
  // --quiet: only what went wrong is written; notes are not.
  bool Quiet = false;
  // "Which Descent?" when both mission files lie beside an archive.
  int GameVersion = 2;
  // The file the command is about: a message that does not name it starts with it.
  std::string About;

  // Runs before each line is written (a progress line wipes itself off the terminal).
  std::function<void()> BeforeLine;

  // Messages say shownAs where they would name path (a scratch file that holds what came
  // from standard input, say).
  void Alias(const std::string& path, const std::string& shownAs);

  // A line about something that went wrong (always written).
  void Say(const std::string& text);
  // A line that only informs (not with --quiet).
  void Note(const std::string& text);
  // The line Say writes for text, without its line end.
  std::string Line(const std::string& text) const;

  // zaltro-cli's commands never open a dialog or window: one that is asked for anyway is
  // cancelled, and said.
  std::optional<std::string> CommonDialog(const CommonDialogRequest& request) override;
  FileWindowAnswer ShowFileWindow(const FileWindowRequest& request) override;
  std::string ShowInputWindow(const std::string& prompt, const std::string& title,
                              const std::string& defaultAnswer) override;
  std::string ShowSortWindow() override;
  int ShowVersionWindow() override;
  void SetBusy(bool) override {}
  int SelectedIndex() override { return -1; }
  void SelectIndex(int) override {}
  void TableChanged() override {}
  bool Progress(const std::string&, int64_t item, int64_t items, int64_t, int64_t) override {
    if (OnProgress) OnProgress(item, items);
    return true;
  }
  // "FILE: reason", the system's reason in words and no number.
  void FileError(const std::string& file, const std::error_code& error, const std::string& text,
                 int flags, const std::string& title) override;
  // Where the writer's progress goes (a progress line), when anywhere.
  std::function<void(int64_t done, int64_t total)> OnProgress;

 protected:
  int ShowMessage(const std::string& text, int flags, const std::string& title) override;

 private:
  std::ostream& err_;
  std::vector<std::pair<std::string, std::string>> aliases_;
};

// How bytes are shown to a person. Each way is reversible: "\\" stands for "\" and
// "\xNN" for the byte NN, and every other byte is itself.
enum class Charset {
  Bytes,     // a file or a pipe: control bytes (C0, DEL, C1) escaped, the rest as it is
  Ascii,     // a terminal of the C locale: every byte from 0x80 up escaped too
  EightBit,  // a terminal of a one-byte character set (ISO 8859, KOI8...): C1 escaped
  Utf8,      // a terminal of a UTF-8 locale: each valid character as it is
};
// The character set of the user's locale (LC_ALL, LC_CTYPE, LANG), asked once. The
// program itself stays in the C locale: matching names goes byte by byte, as the game does.
Charset LocaleCharset();
// The charset for what goes to descriptor fd: the locale's for a terminal, else Bytes.
Charset CharsetFor(int fd);
// bytes as shown in charset: "\" as "\\", every byte that is no printable character
// there as "\xNN".
std::string Escaped(std::string_view bytes, Charset charset);
// The length of the valid UTF-8 character from 0xA0 up at text[at] (two to four bytes: not
// overlong, no surrogate, no C1 control), or 0. codePoint, when given, receives it.
size_t Utf8CharLength(std::string_view text, size_t at, uint32_t* codePoint = nullptr);

// "zaltro-cli: " + text with its "\r" line breaks turned into "; ", escaped for the
// user's locale.
std::string TerminalLine(const std::string& text);

}  // namespace zaltro::cli
