// What the commands of zaltro-cli share: paths made absolute, standard input and output
// through scratch files, the archive loaded for reading or for a save, the progress line,
// messages and exit codes.
#pragma once

#include <chrono>
#include <string>

#include <sys/stat.h>

#include "cli/commands.h"

namespace zaltro::cli {

inline constexpr const char* kStandardInput = "standard input";
inline constexpr const char* kStandardOutput = "standard output";

inline bool IsStream(const std::string& name) { return name == StandardStream; }

// Every path is made absolute before anything runs: loading an archive makes its folder
// the current one, which would change what a relative path names.
std::string Absolute(const std::string& path);

// The worse of two exit codes.
inline int Worse(int a, int b) { return a > b ? a : b; }

// Writes what the outcome says went wrong, and gives its exit code.
int Report(Context& c, const Outcome& outcome);

// The whole count of bytes to fd, through interrupted and partial writes.
bool WriteAll(int fd, const char* data, size_t count);

// A progress line on a terminal for work that takes longer than about a second: one line,
// rewritten in place, and wiped when the work is done. Nothing at all when there is no
// terminal to show it on.
class Progress {
 public:
  Progress(Context& c, std::string what, size_t total);
  // Takes the steps from the writer (through the seam) instead of from the caller.
  void FromWriter();
  ~Progress() { Finish(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Step(size_t done);
  // The line is wiped and shows no more.
  void Finish();

 private:
  void Wipe();

  TerminalUi& ui_;
  int fd_;
  std::string what_;
  size_t total_;
  std::chrono::steady_clock::time_point start_, last_;
  std::chrono::steady_clock::duration delay_ = std::chrono::seconds(1);
  bool shown_ = false;
};

// Copies all of standard input into a new scratch file of this process, whose messages
// then say "standard input". "" after a message when that fails.
std::string SpoolInput(Context& c);

// Copies a whole file to standard output. False after a message.
bool CopyToOutput(Context& c, const std::string& path);

// A new scratch file for output that goes to standard output once complete.
std::string OutputScratch(Context& c);

// Messages in its scope are about file ("": each names its own), not the command's file.
class AboutScope {
 public:
  AboutScope(TerminalUi& ui, std::string file) : ui_(ui), saved_(std::move(ui.About)) {
    ui_.About = std::move(file);
  }
  ~AboutScope() { ui_.About = std::move(saved_); }
  AboutScope(const AboutScope&) = delete;
  AboutScope& operator=(const AboutScope&) = delete;

 private:
  TerminalUi& ui_;
  std::string saved_;
};

// The companion library's check; its message is about the library, not the command's file.
bool CompanionReady(Context& c);

// Why an input is not a file that can be read, as tar says it: the path and the system's
// reason. statFailed: the stat of the path failed (errno tells why); else st is what it is.
std::string UnreadableText(const std::string& path, bool statFailed, const struct stat& st);

// An input file that must exist and be readable: false after a message.
bool Readable(Context& c, const std::string& path);

// Loads the archive for reading ("-": from standard input). ExitDone, ExitProblems when it
// was read only up to damage (said by the reader), or ExitUsage after a message.
int Load(Context& c, const std::string& archive);

// Loads an archive that the command will save: locked from before it is read until the
// process ends, so that another writer's save cannot fall between and be lost. ExitDone,
// or the exit code after a message.
int LoadForWriting(Context& c, const std::string& archive);

// The mission beside the archive, read the way the editor reads it after opening, so that
// a save rewrites it; --no-mission leaves it unread and so unwritten. One that cannot be
// read whole is incomplete, as in the editor, and so left alone: rewriting it from the
// part that was read would lose the rest. ExitProblems when it is left alone for that reason.
int ReadMissionToRewrite(Context& c);

// Loads the archive and finds the entry of that whole name (letter case ignored): index is
// -1, after a message, when there is none.
int LoadAndFind(Context& c, const std::string& archive, const std::string& entryName, int& index);

// One line per entry written, as tar -v: on standard output, unless that carries data.
void Written(Context& c, const std::string& name, bool outputIsData = false);

// Saves the archive (to saveAs instead, when given, in format when given; the entries of
// feed instead of the table, when given) with progress on a terminal, and says what was
// written and what went wrong.
int SaveAndReport(Context& c, int status, const std::string& saveAs = "",
                  const ArchiveFormat* format = nullptr, EntryFeed* feed = nullptr);

}  // namespace zaltro::cli
