#include "cli/commands.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/entry_ops.h"
#include "app/game_check.h"
#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "archive/level_file.h"
#include "archive/safe_names.h"
#include "app/text_commands.h"
#include "app/media_commands.h"
#include "app/mission_commands.h"
#include "archive/anim_files.h"
#include "archive/font_files.h"
#include "archive/music_files.h"
#include "archive/sound_files.h"
#include "archive/texture_files.h"
#include "platform/companion_binding.h"
#include "platform/temp_files.h"
#include "platform/paths.h"

namespace zaltro::cli {

namespace fs = std::filesystem;

int ExitFor(const Outcome& outcome) { return outcome.IsDone() ? ExitDone : ExitProblems; }

namespace {

constexpr const char* kStandardInput = "standard input";
constexpr const char* kStandardOutput = "standard output";

bool IsStream(const std::string& name) { return name == StandardStream; }

// Every path is made absolute before anything runs: loading an archive makes its folder
// the current one, which would change what a relative path names.
std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  // Asked once: nothing changes the folder before every path is made absolute, and a
  // create of 100,000 files would otherwise ask 100,000 times.
  static const std::string here = [] {
    std::error_code error;
    const fs::path cwd = fs::current_path(error);
    return error ? std::string() : cwd.string();
  }();
  // Not normalised: "link/.." is the link target's parent, which only the system knows.
  if (here.empty()) return path;
  // Joined as text: the same as the path join for a relative path, without building two
  // path objects for each of 100,000 inputs.
  return here.back() == '/' ? here + path : here + '/' + path;
}

// The worse of two exit codes.
int Worse(int a, int b) { return a > b ? a : b; }

// Writes what the outcome says went wrong, and gives its exit code.
int Report(Context& c, const Outcome& outcome) {
  for (const std::string& p : outcome.Problems) c.Ui.Say(p);
  if (outcome.IsRefused() && !outcome.Reason.empty()) c.Ui.Say(outcome.Reason);
  return ExitFor(outcome);
}

// The whole count of bytes to fd, through interrupted and partial writes.
bool WriteAll(int fd, const char* data, size_t count) {
  while (count > 0) {
    const ssize_t done = ::write(fd, data, count);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += done;
    count -= static_cast<size_t>(done);
  }
  return true;
}

// A progress line on a terminal for work that takes longer than about a second: one line,
// rewritten in place, and wiped when the work is done. Nothing at all when there is no
// terminal to show it on.
class Progress {
 public:
  Progress(Context& c, std::string what, size_t total)
      : ui_(c.Ui), fd_(c.ProgressFd), what_(std::move(what)), total_(total),
        start_(std::chrono::steady_clock::now()) {
    // How long work may run before it shows progress (ZALTRO_PROGRESS_AFTER_MS, for a
    // terminal that wants it sooner or later).
    if (const char* after = std::getenv("ZALTRO_PROGRESS_AFTER_MS"))
      delay_ = std::chrono::milliseconds(std::atol(after));
    // A message in between goes on a line of its own; the progress line comes back after.
    if (fd_ >= 0) ui_.BeforeLine = [this] { Wipe(); };
  }
  // Takes the steps from the writer (through the seam) instead of from the caller.
  void FromWriter() {
    if (fd_ >= 0)
      ui_.OnProgress = [this](int64_t done, int64_t) { Step(static_cast<size_t>(done)); };
  }
  ~Progress() { Finish(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Step(size_t done) {
    if (fd_ < 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < delay_) return;
    if (shown_ && now - last_ < std::chrono::milliseconds(100) && done != total_) return;
    last_ = now;
    shown_ = true;
    const std::string line = "\rzaltro-cli: " + what_ + " " + std::to_string(done) + "/" +
                             std::to_string(total_) + "\x1b[K";
    WriteAll(fd_, line.data(), line.size());
  }

  // The line is wiped and shows no more.
  void Finish() {
    Wipe();
    if (fd_ >= 0) {
      ui_.BeforeLine = nullptr;
      ui_.OnProgress = nullptr;
    }
    fd_ = -1;
  }

 private:
  void Wipe() {
    if (!shown_) return;
    const char wipe[] = "\r\x1b[K";
    WriteAll(fd_, wipe, sizeof wipe - 1);
    shown_ = false;
  }

  TerminalUi& ui_;
  int fd_;
  std::string what_;
  size_t total_;
  std::chrono::steady_clock::time_point start_, last_;
  std::chrono::steady_clock::duration delay_ = std::chrono::seconds(1);
  bool shown_ = false;
};

// What a failed scratch file is said to be: the folder (or file) and why, as the error
// used to be worded.
std::string ScratchError(const std::error_code& error) {
  return TempDirectory() + ": " + error.message();
}

// Copies all of standard input into a new scratch file of this process, whose messages
// then say "standard input". "" after a message when that fails.
std::string SpoolInput(Context& c) {
  std::error_code error;
  const std::string scratch = CreateTempFile(c.State.TempFiles, error);
  if (error) {
    c.Ui.Say("a scratch file for standard input could not be made: " + ScratchError(error));
    return "";
  }
  c.Ui.Alias(scratch, kStandardInput);
  FileHandle out = OpenForRewriting(scratch, error);
  bool ok = out.IsOpen();
  std::vector<char> block(1 << 16);
  while (ok) {
    const ssize_t got = ::read(c.InFd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    ok = WriteAll(out.Fd(), block.data(), static_cast<size_t>(got));
  }
  if (ok && out.Close()) ok = false;
  if (!ok) {
    c.Ui.Say(std::string("standard input could not be read: ") + std::strerror(errno));
    return "";
  }
  return scratch;
}

// Copies a whole file to standard output. False after a message.
bool CopyToOutput(Context& c, const std::string& path) {
  std::error_code error;
  FileHandle in = OpenForReading(path, error);
  std::vector<char> block(1 << 16);
  bool ok = in.IsOpen();
  while (ok) {
    const ssize_t got = ::read(in.Fd(), block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    ok = WriteAll(c.OutFd, block.data(), static_cast<size_t>(got));
  }
  if (!ok) c.Ui.Say(std::string("standard output could not be written: ") + std::strerror(errno));
  return ok;
}

// A new scratch file for output that goes to standard output once complete.
std::string OutputScratch(Context& c) {
  std::error_code error;
  const std::string scratch = CreateTempFile(c.State.TempFiles, error);
  if (error) {
    c.Ui.Say("a scratch file for standard output could not be made: " + ScratchError(error));
    return "";
  }
  c.Ui.Alias(scratch, kStandardOutput);
  return scratch;
}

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
bool CompanionReady(Context& c) {
  AboutScope library(c.Ui, "");
  return CheckCompanionLibrary(c.Ui);
}

// Why an input is not a file that can be read, as tar says it: the path and the system's
// reason. statFailed: the stat of the path failed (errno tells why); else st is what it is.
std::string UnreadableText(const std::string& path, bool statFailed, const struct stat& st) {
  if (statFailed) return path + ": " + LastError().message();
  if (S_ISDIR(st.st_mode)) return path + ": " + std::make_error_code(std::errc::is_a_directory).message();
  return path + ": not a regular file";
}

// An input file that must exist and be readable: false after a message.
bool Readable(Context& c, const std::string& path) {
  struct stat st {};
  const bool statFailed = ::stat(path.c_str(), &st) != 0;
  if (statFailed || !S_ISREG(st.st_mode)) {
    c.Ui.Say(UnreadableText(path, statFailed, st));
    return false;
  }
  if (::access(path.c_str(), R_OK) != 0) {
    c.Ui.Say(path + ": " + LastError().message());
    return false;
  }
  return true;
}

// Loads the archive for reading ("-": from standard input). ExitDone, ExitProblems when it
// was read only up to damage (said by the reader), or ExitUsage after a message.
int Load(Context& c, const std::string& archive) {
  std::string path;
  if (IsStream(archive)) {
    c.Ui.About = kStandardInput;
    path = SpoolInput(c);
    if (path.empty()) return ExitUsage;
  } else {
    path = Absolute(archive);
    c.Ui.About = path;
    if (!Readable(c, path)) return ExitUsage;
  }
  if (!LoadHog(c.State, c.Ui, path)) return ExitUsage;
  return c.State.HogDamagedAfter >= 0 ? ExitProblems : ExitDone;
}

// Loads an archive that the command will save: locked from before it is read until the
// process ends, so that another writer's save cannot fall between and be lost. ExitDone,
// or the exit code after a message.
int LoadForWriting(Context& c, const std::string& archive) {
  if (IsStream(archive)) {
    c.Ui.Say("an archive that is changed cannot be read from standard input");
    return ExitUsage;
  }
  const std::string path = Absolute(archive);
  c.Ui.About = path;
  if (!Readable(c, path)) return ExitUsage;
  std::error_code error;
  c.State.HogLock = ArchiveLock::Acquire(path, c.State.LockWaitMs, error);
  if (!c.State.HogLock) {
    if (error == std::errc::operation_would_block)
      c.Ui.Say(path + " is being written by another program; nothing was changed" +
               " (--wait sets how many seconds to wait for it)");
    else
      c.Ui.Say(path + ": " + error.message());
    return ExitProblems;
  }
  if (!LoadHog(c.State, c.Ui, path)) return ExitUsage;
  if (c.State.HogDamagedAfter >= 0 && !c.Force) {
    c.Ui.Say(path + " is damaged; nothing was written (--force saves what could be read," +
             " keeping the damaged file as " + DamagedKeepPath(path) + ")");
    return ExitProblems;
  }
  return ExitDone;
}

// The mission beside the archive, read the way the editor reads it after opening, so that
// a save rewrites it; --no-mission leaves it unread and so unwritten. One that cannot be
// read whole is incomplete, as in the editor, and so left alone: rewriting it from the
// part that was read would lose the rest. ExitProblems when it is left alone for that reason.
int LoadMissionBeside(Context& c) {
  if (c.NoMission) return ExitDone;
  if (!FindMissionFile(c.State, c.Ui, c.State.HogPath)) return ExitDone;
  const std::string path = JoinPath(PathOnly(c.State.HogPath), c.State.Mission.FileName);
  bool whole = false;
  {
    AboutScope mission(c.Ui, path);  // the reader's messages are about the mission file
    whole = LoadMissionBeside(c.State, c.Ui);
  }
  if (!whole) {
    c.Ui.Say("the mission file " + path + " is left as it is");
    return ExitProblems;
  }
  return ExitDone;
}

// The files an archive is to be made of: each must be readable, and none may be a file
// that saving the archive replaces (the archive, its backup). archive "" when the archive
// goes to standard output. looked receives what each file was found to be (one stat each),
// which the add takes instead of asking again.
bool UsableInputs(Context& c, const std::string& archive, const std::vector<std::string>& files,
                  std::vector<FileStamp>& looked) {
  AboutScope each(c.Ui, "");  // every message names its input
  looked.clear();
  looked.reserve(files.size());
  std::vector<std::string> own;
  if (!archive.empty()) own = {archive, BackupPath(archive)};
  // The files the save replaces, looked up once: an input is one of them when it is the
  // same file (device and inode), under whatever name.
  std::vector<struct stat> ownStat;
  for (const std::string& o : own) {
    struct stat st {};
    if (::stat(o.c_str(), &st) == 0) ownStat.push_back(st);
  }
  FolderWalker folders;  // the inputs of a glob share their folder
  for (const std::string& file : files) {
    // Readable's checks and messages, on the one stat that is also the file's identity.
    struct stat st {};
    const bool statFailed = folders.Stat(file, st) != 0;
    if (statFailed || !S_ISREG(st.st_mode)) {
      c.Ui.Say(UnreadableText(file, statFailed, st));
      return false;
    }
    if (folders.Access(file, R_OK) != 0) {
      c.Ui.Say(file + ": " + LastError().message());
      return false;
    }
    looked.push_back(StampOf(st));
    for (const struct stat& o : ownStat) {
      if (st.st_dev == o.st_dev && st.st_ino == o.st_ino) {
        c.Ui.Say(file + " is replaced when " + archive + " is written; it cannot be added");
        return false;
      }
    }
  }
  return true;
}

// The entry name of each input: its file name, which the game must be able to read. A name
// of more than 12 characters is refused, or with force cut to its first 12 (said); one with a
// space or a control byte is refused. False, before anything is written, when one is refused.
// The input stdinScratch (standard input's copy) is named stdinName instead.
bool EntryNames(Context& c, const std::vector<std::string>& inputs, bool force,
                std::vector<std::string>& names, const std::string& stdinScratch = "",
                const std::string& stdinName = "") {
  AboutScope each(c.Ui, "");  // every message names its input
  bool all = true;
  names.clear();
  names.reserve(inputs.size());
  for (const std::string& input : inputs) {
    std::string name = !stdinScratch.empty() && input == stdinScratch ? stdinName : FileNameOnly(input);
    const std::string cut = name.substr(0, GameEntryNameLength);
    if (!GameNameRefusal(name).empty() && force && GameNameRefusal(cut).empty()) {
      c.Ui.Say(input + ": the game reads at most 12 characters of a name; stored as \"" +
               cut + "\"");
      name = cut;
    } else if (const std::string refusal = GameNameRefusalText(name); !refusal.empty()) {
      const bool cutHelps = GameNameRefusal(cut).empty();
      c.Ui.Say(refusal + "; " + input + " is not added" +
               (cutHelps ? " (--force stores it under its first 12 characters)" : ""));
      all = false;
    }
    names.push_back(name);
  }
  return all;
}

// Reads all of fd into text. False with errno set when a read fails.
bool ReadAll(int fd, std::string& text) {
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    text.append(block, static_cast<size_t>(got));
  }
}

// The names of the -T files, in turn, each ended by a line end (or a NUL with --null); an
// empty one is passed over. False after a message when a list cannot be read.
bool ListedNames(Context& c, const FileList& list, std::vector<std::string>& names) {
  AboutScope each(c.Ui, "");  // a message names its list
  for (const std::string& from : list.FilesFrom) {
    std::string text;
    bool read = false;
    if (IsStream(from)) {
      read = ReadAll(c.InFd, text);
    } else {
      const FileHandle file(::open(Absolute(from).c_str(), O_RDONLY | O_CLOEXEC));
      read = file.IsOpen() && ReadAll(file.Fd(), text);
    }
    if (!read) {
      c.Ui.Say((IsStream(from) ? std::string(kStandardInput) : Absolute(from)) + ": " +
               LastError().message());
      return false;
    }
    const char end = list.Null ? '\0' : '\n';
    for (size_t at = 0; at < text.size();) {
      size_t stop = text.find(end, at);
      if (stop == std::string::npos) stop = text.size();
      if (stop > at) names.emplace_back(text, at, stop - at);
      at = stop + 1;
    }
  }
  return true;
}

// Whether an --exclude pattern leaves out the input given as path: the pattern matches the
// whole of it or its file name, letter case as the file system has it.
bool Excluded(const std::vector<std::string>& patterns, const std::string& path) {
  for (const std::string& p : patterns) {
    if (::fnmatch(p.c_str(), path.c_str(), 0) == 0) return true;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && ::fnmatch(p.c_str(), path.c_str() + slash + 1, 0) == 0)
      return true;
  }
  return false;
}

// The input files of create and add: the given ones, then those of the -T lists, less the
// excluded, taken from -C's folder when relative, made absolute. The input "-" is standard
// input, copied into a scratch file whose entry name is --name (stdinScratch receives the
// scratch file's path). False after a message (a usage error).
bool GatherInputs(Context& c, const FileList& list, std::vector<std::string>& inputs,
                  std::string& stdinScratch) {
  std::vector<std::string> given = list.Given;
  if (!ListedNames(c, list, given)) return false;
  const bool listFromStdin = std::count(list.FilesFrom.begin(), list.FilesFrom.end(),
                                        std::string(StandardStream)) > 0;
  const auto dashes = std::count(given.begin(), given.end(), std::string(StandardStream));
  if (dashes > 1 || (dashes == 1 && listFromStdin)) {
    c.Ui.Say("standard input can be read once: give - once, as a file or as a list");
    return false;
  }
  if (dashes == 1 && list.StdinName.empty()) {
    c.Ui.Say("a file read from standard input needs --name, the entry name it is to have");
    return false;
  }
  if (dashes == 0 && !list.StdinName.empty()) {
    c.Ui.Say("--name names the input -, which is not given");
    return false;
  }
  const std::string folder = list.Directory.empty() ? "" : Absolute(list.Directory);
  inputs.clear();
  inputs.reserve(given.size());
  for (const std::string& g : given) {
    if (IsStream(g)) {
      stdinScratch = SpoolInput(c);
      if (stdinScratch.empty()) return false;
      inputs.push_back(stdinScratch);
    } else if (!Excluded(list.Exclude, g)) {
      inputs.push_back(folder.empty() || (!g.empty() && g[0] == '/') ? Absolute(g)
                                                                      : JoinPath(folder, g));
    }
  }
  return true;
}

// One line per entry written, as tar -v: on standard output, unless that carries data.
void Written(Context& c, const std::string& name, bool outputIsData = false) {
  if (!c.Verbose) return;
  if (outputIsData)
    c.Ui.Say(name);
  else
    c.Out << Escaped(name, CharsetFor(c.OutFd)) << '\n';
}

// Saves the archive (to saveAs instead, when given) with progress on a terminal, and says
// what was written and what went wrong.
int SaveAndReport(Context& c, int status, const std::string& saveAs = "") {
  // What stood after the damage is not in the saved archive (--force): a problem, even
  // when no listed entry was left out.
  if (c.State.HogDamagedAfter >= 0) status = Worse(status, ExitProblems);
  Progress progress(c, "writing", c.State.Entries.size());
  progress.FromWriter();
  Outcome saved = saveAs.empty() ? SaveArchive(c.State, c.Ui, c.Force)
                                 : SaveArchiveAs(c.State, c.Ui, saveAs, c.Force);
  progress.Finish();
  if (saved.DidSomething() && c.Verbose)
    for (const HogEntry& e : c.State.Entries) Written(c, e.Listed);
  return Worse(status, Report(c, saved));
}

// Entry data as far as the archive holds it, to standard output. False when it could
// not all be written.
// block: the copy buffer, made once for all entries.
bool EntryToOutput(Context& c, const FileHandle& source, const HogEntry& entry,
                   std::vector<char>& block, Outcome& outcome) {
  int64_t done = 0;
  std::error_code error;
  while (done < entry.Size) {
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(block.size()), entry.Size - done);
    const int64_t got = ReadAt(source, entry.DataOffset + done, block.data(), want, error);
    if (got < 0 || error) {
      outcome.AddProblem(NameText(entry) + ": " + error.message());
      return false;
    }
    if (got == 0) break;
    if (!WriteAll(c.OutFd, block.data(), static_cast<size_t>(got))) {
      outcome.AddProblem(std::string("standard output could not be written: ") +
                         std::strerror(errno));
      return false;
    }
    done += got;
  }
  if (done < entry.Size) outcome.AddProblem(IncompleteEntryText(entry, done));
  return true;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace

std::string JsonString(const std::string& bytes) {
  std::string out = "\"";
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += ch;
    } else if (b >= 0x20 && b < 0x7f) {
      out += ch;
    } else {
      char u[7];
      std::snprintf(u, sizeof u, "\\u%04x", b);
      out += u;
    }
  }
  return out + "\"";
}

std::string JsonText(const std::string& text) {
  std::string out;
  size_t plainFrom = 0;  // start of the run of bytes JsonString is to give
  const auto flush = [&](size_t upTo) {
    if (upTo > plainFrom) {
      const std::string quoted = JsonString(text.substr(plainFrom, upTo - plainFrom));
      out.append(quoted, 1, quoted.size() - 2);
    }
  };
  for (size_t i = 0; i < text.size();) {
    const size_t length = static_cast<unsigned char>(text[i]) < 0x80 ? 0 : Utf8CharLength(text, i);
    if (length == 0) {
      ++i;
      continue;
    }
    flush(i);
    out.append(text, i, length);
    i += length;
    plainFrom = i;
  }
  flush(text.size());
  return "\"" + out + "\"";
}

EntryType EntryTypeOf(const std::string& name) {
  struct Known {
    const char* Extension;
    EntryType Type;
  };
  static const Known types[] = {
      {"rdl", {"level-d1", "level (Descent 1)"}},
      {"sdl", {"level-d1-shareware", "level (Descent 1 shareware)"}},
      {"rl2", {"level-d2", "level (Descent 2)"}},
      {"txb", {"text-encoded", "text (encoded)"}},
      {"tex", {"text", "text"}},
      {"txt", {"text", "text"}},
      {"msn", {"mission-d1", "mission (Descent 1)"}},
      {"mn2", {"mission-d2", "mission (Descent 2)"}},
      {"pcx", {"image", "image"}},
      {"bbm", {"image", "image"}},
      {"lbm", {"image", "image"}},
      {"256", {"palette", "palette"}},
      {"pog", {"textures", "textures"}},
      {"dtx", {"textures", "textures"}},
      {"pig", {"textures", "textures"}},
      {"ham", {"game-data", "game data"}},
      {"hxm", {"robots", "robots"}},
      {"hmp", {"music", "music"}},
      {"mid", {"music", "music"}},
      {"sng", {"song-list", "song list"}},
      {"raw", {"sound", "sound"}},
      {"dig", {"sounds", "sounds"}},
      {"s11", {"sounds", "sounds"}},
      {"s22", {"sounds", "sounds"}},
      {"fnt", {"font", "font"}},
      {"lgt", {"light-table", "light table"}},
      {"clr", {"colour-table", "colour table"}},
      {"mvl", {"movie-library", "movie library"}},
      {"mve", {"movie", "movie"}},
      {"bnk", {"sound-bank", "sound bank"}},
  };
  static const EntryType data = {"data", "data"};
  // The extension as the game takes it: after the last ".", whatever its length.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return data;
  const std::string extension = ToLowerAscii(name.substr(dot + 1));
  for (const Known& k : types)
    if (extension == k.Extension) return k.Type;
  return data;
}

namespace {

// The entries the patterns match (every entry when there are none), in archive order.
// Returns the exit code of what was said (a pattern that matches nothing).
int Chosen(Context& c, const std::vector<std::string>& patterns, std::vector<int>& indexes) {
  if (!patterns.empty()) return Report(c, MatchEntries(c.State, patterns, indexes));
  indexes.clear();
  indexes.reserve(c.State.Entries.size());  // exactly: no room left over at 300,000
  for (int i = 0; i <= c.State.LastEntry(); ++i) indexes.push_back(i);
  return ExitDone;
}

}  // namespace

int ListCommand(Context& c, const std::string& archive, const std::vector<std::string>& patterns,
                ListFormat format) {
  int status = Load(c, archive);
  if (status == ExitUsage) return status;
  std::vector<int> indexes;
  status = Worse(status, Chosen(c, patterns, indexes));
  const Charset shown = CharsetFor(c.OutFd);
  if (format == ListFormat::Json) c.Out << "[";
  bool first = true;
  // Plain lines are put together in a buffer and written a few thousand at a time: a
  // stream insertion per field costs more than reading the headers did.
  std::string lines;
  const auto flushLines = [&] {
    c.Out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    lines.clear();
  };
  for (const int i : indexes) {
    const HogEntry& e = c.State.Entries[static_cast<size_t>(i)];
    switch (format) {
      case ListFormat::Plain: {
        const bool plain = std::all_of(e.Listed.begin(), e.Listed.end(), [](char ch) {
          return static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) < 0x7f &&
                 ch != '\\';
        });
        if (plain) lines += e.Listed;
        else lines += Escaped(e.Listed, shown);
        lines += '\t';
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, e.Size).ptr;
        lines.append(digits, end);
        lines += '\n';
        if (lines.size() >= 60000) flushLines();
        break;
      }
      case ListFormat::Long:
        c.Out << Escaped(e.Listed, shown) << '\t' << e.Size << '\t' << e.DataOffset << '\t'
              << EntryTypeOf(e.Listed).Text << '\n';
        break;
      case ListFormat::Json:
        c.Out << (first ? "\n" : ",\n") << "{\"name\":" << JsonString(e.Listed)
              << ",\"name_hex\":\"" << Hex(e.Listed) << "\",\"size\":" << e.Size
              << ",\"offset\":" << e.DataOffset << ",\"type\":" << JsonString(EntryTypeOf(e.Listed).Text)
              << ",\"type_id\":\"" << EntryTypeOf(e.Listed).Id << "\"}";
        break;
    }
    first = false;
  }
  flushLines();
  if (format == ListFormat::Json) c.Out << (first ? "]\n" : "\n]\n");
  return status;
}

int ExtractCommand(Context& c, const std::string& archive, const FileList& list,
                   const std::string& dir, bool toStdout) {
  const std::string target = Absolute(dir.empty() ? "." : dir);
  if (IsStream(archive) &&
      std::count(list.FilesFrom.begin(), list.FilesFrom.end(), std::string(StandardStream))) {
    c.Ui.Say("standard input can be read once: the archive and the list cannot both come from it");
    return ExitUsage;
  }
  // The list is read before the archive: loading it makes its folder the current one.
  std::vector<std::string> patterns = list.Given;
  if (!ListedNames(c, list, patterns)) return ExitUsage;
  int status = Load(c, archive);
  if (status == ExitUsage) return status;

  std::vector<int> indexes;
  status = Worse(status, Chosen(c, patterns, indexes));
  if (!list.Exclude.empty()) {
    // Entries are left out by the patterns that choose them: letter case ignored.
    std::erase_if(indexes, [&](int i) {
      const std::string& name = c.State.Entries[static_cast<size_t>(i)].Listed;
      return std::any_of(list.Exclude.begin(), list.Exclude.end(),
                         [&](const std::string& p) { return NameMatches(p, name); });
    });
  }

  if (toStdout) {
    // In archive order, each entry's data after the one before, as tar -O does.
    c.Out.flush();
    FileHandle source = OpenHog(c.Ui, c.State.HogPath);
    if (!source.IsOpen()) return ExitUsage;
    if (RefuseIfHogChanged(c.State, c.Ui)) return ExitProblems;
    Outcome outcome;
    Progress progress(c, "extracting", indexes.size());
    size_t done = 0;
    std::vector<char> block(CopyBlockSize);
    for (const int i : indexes) {
      const HogEntry& e = c.State.Entries[static_cast<size_t>(i)];
      if (!EntryToOutput(c, source, e, block, outcome)) break;
      Written(c, e.Listed, true);
      progress.Step(++done);
    }
    progress.Finish();
    return Worse(status, Report(c, outcome));
  }

  std::error_code error;
  fs::create_directories(target, error);  // a folder that is there already is no error
  if (!fs::is_directory(target, error)) {
    c.Ui.Say(target + " is not a folder" + (error ? ": " + error.message() : ""));
    return ExitUsage;
  }
  Progress progress(c, "extracting", indexes.size());
  const Outcome outcome = ExtractEntries(
      c.State, c.Ui, indexes, target, c.Force,
      [&](int, const std::string& file, size_t done) {
        if (!file.empty()) Written(c, FileNameOnly(file));
        progress.Step(done);
      });
  progress.Finish();
  return Worse(status, Report(c, outcome));
}

int AddCommand(Context& c, const std::string& archive, const FileList& files) {
  const std::string path = Absolute(archive);
  c.Ui.About = path;
  if (!Readable(c, path)) return ExitUsage;
  std::vector<std::string> inputs;
  std::string stdinScratch;
  if (!GatherInputs(c, files, inputs, stdinScratch)) return ExitUsage;
  std::vector<FileStamp> looked;
  if (!UsableInputs(c, path, inputs, looked)) return ExitUsage;
  std::vector<std::string> names;
  if (!EntryNames(c, inputs, c.Force, names, stdinScratch, files.StdinName)) return ExitProblems;
  if (inputs.empty()) return ExitDone;  // lists that name nothing: nothing to save
  if (const int failed = LoadForWriting(c, archive)) return failed;
  int status = LoadMissionBeside(c);
  const Outcome added = AddFiles(c.State, c.Ui, inputs, nullptr, &names, &looked);
  status = Worse(status, Report(c, added));
  if (!added.DidSomething()) return status;
  return SaveAndReport(c, status);
}

int RemoveCommand(Context& c, const std::string& archive, const std::vector<std::string>& patterns) {
  if (const int failed = LoadForWriting(c, archive)) return failed;
  int status = LoadMissionBeside(c);
  std::vector<int> indexes;
  status = Worse(status, Report(c, MatchEntries(c.State, patterns, indexes)));
  if (indexes.empty()) return status;
  status = Worse(status, Report(c, RemoveEntries(c.State, indexes)));
  return SaveAndReport(c, status);
}

int RenameCommand(Context& c, const std::string& archive, const std::string& oldName,
                  const std::string& newName) {
  if (newName.empty()) {
    c.Ui.Say("the new name is empty");
    return ExitUsage;
  }
  if (const int failed = LoadForWriting(c, archive)) return failed;
  int status = LoadMissionBeside(c);
  // One entry, named whole: a pattern would leave open which one.
  const int index = FindListedName(c.State, oldName);
  if (index < 0) {
    c.Ui.Say("no entry is named " + oldName);
    return ExitProblems;
  }
  // A name the game would read as another one is refused before anything changes.
  if (const std::string refusal = GameNameRefusalText(newName); !refusal.empty()) {
    c.Ui.Say(refusal + "; nothing was renamed");
    return ExitProblems;
  }
  const Outcome renamed = RenameEntry(c.State, index, newName);
  status = Worse(status, Report(c, renamed));
  if (!renamed.DidSomething()) return status;
  return SaveAndReport(c, status);
}

int SortCommand(Context& c, const std::string& archive, const std::string& by) {
  if (const int failed = LoadForWriting(c, archive)) return failed;
  int status = LoadMissionBeside(c);
  status = Worse(status,
                 Report(c, SortEntries(c.State, by == "type" ? SortKey::Type : SortKey::Name)));
  return SaveAndReport(c, status);
}

int CreateCommand(Context& c, const std::string& archive, const FileList& files) {
  const bool toStdout = IsStream(archive);
  const std::string path = toStdout ? "" : Absolute(archive);
  c.Ui.About = toStdout ? kStandardOutput : path;
  // An archive's bytes on a terminal are of no use to anyone and can upset it.
  if (toStdout && c.OutFd >= 0 && ::isatty(c.OutFd)) {
    c.Ui.Say("an archive is not written to a terminal; redirect standard output or name a file");
    return ExitUsage;
  }
  std::vector<std::string> inputs;
  std::string stdinScratch;
  if (!GatherInputs(c, files, inputs, stdinScratch)) return ExitUsage;
  std::vector<FileStamp> looked;
  if (!UsableInputs(c, path, inputs, looked)) return ExitUsage;
  std::vector<std::string> names;
  if (!EntryNames(c, inputs, c.Force, names, stdinScratch, files.StdinName)) return ExitProblems;

  ClearHog(c.State);
  // An archive without one of the files asked for is not made. Lists that name nothing
  // make an archive of no entries, as tar makes one.
  int refused = 0;
  const Outcome added = inputs.empty() ? Outcome()
                                       : AddFiles(c.State, c.Ui, inputs, &refused, &names, &looked);
  const int status = Report(c, added);
  if (refused > 0) return status;

  // A new archive has no mission beside it to rewrite: the mission state stays empty.
  if (!toStdout) return SaveAndReport(c, status, path);

  // To standard output: written whole into a scratch file first (the writer places each
  // entry at its offset), then copied out. No backup and no mission file.
  const std::string scratch = OutputScratch(c);
  if (scratch.empty()) return ExitProblems;
  std::vector<LeftOutEntry> skipped;
  {
    std::error_code error;
    FileHandle out = OpenForRewriting(scratch, error);
    if (!out.IsOpen()) {
      c.Ui.Say("standard output: " + error.message());
      return ExitProblems;
    }
    Progress progress(c, "writing", c.State.Entries.size());
    progress.FromWriter();
    const bool written = WriteHog(c.State, c.Ui, out, nullptr, nullptr, &skipped);
    progress.Finish();
    if (!written || out.Close()) {
      c.Ui.Say("nothing was written");
      return ExitProblems;
    }
  }
  c.Out.flush();
  if (!CopyToOutput(c, scratch)) return ExitProblems;
  for (const HogEntry& e : c.State.Entries) Written(c, e.Listed, true);
  Outcome outcome;
  for (LeftOutEntry& s : skipped) outcome.AddProblem(std::move(s.Why));
  return Worse(status, Report(c, outcome));
}

int ConvertCommand(Context& c, bool toText, const std::string& in, const std::string& out) {
  const bool fromStdin = IsStream(in);
  const bool toStdout = IsStream(out);
  std::string input = fromStdin ? "" : Absolute(in);
  const std::string output = toStdout ? "" : Absolute(out);
  c.Ui.About = fromStdin ? kStandardInput : input;
  if (!fromStdin && !Readable(c, input)) return ExitUsage;
  if (!fromStdin && !toStdout && SameFile(input, output)) {
    c.Ui.Say("the input and the output are the same file");
    return ExitUsage;
  }
  if (!toStdout && !c.Force && NameTaken(output)) {
    c.Ui.Say(output + " already exists (--force replaces it)");
    return ExitProblems;
  }
  if (!CompanionReady(c)) return ExitUsage;
  if (fromStdin) {
    input = SpoolInput(c);
    if (input.empty()) return ExitUsage;
  }
  const std::string target = toStdout ? OutputScratch(c) : output;
  if (target.empty()) return ExitProblems;
  const int status = Report(c, ConvertFile(c.State, c.Ui, toText, input, target));
  if (status != ExitDone || !toStdout) return status;
  c.Out.flush();
  return CopyToOutput(c, target) ? ExitDone : ExitProblems;
}

namespace {

// Loads the archive and finds the entry of that whole name (letter case ignored): index is
// -1, after a message, when there is none.
int LoadAndFind(Context& c, const std::string& archive, const std::string& entryName, int& index) {
  index = -1;
  const int status = Load(c, archive);
  if (status == ExitUsage) return status;
  index = FindListedName(c.State, entryName);
  if (index < 0) {
    c.Ui.Say("no entry is named " + entryName);
    return ExitProblems;
  }
  return status;
}

}  // namespace

int ExportCommand(Context& c, const std::string& archive, const std::string& entryName,
                  const std::string& out) {
  const bool toStdout = IsStream(out);
  // Before the archive is loaded: that makes its folder the current one.
  const std::string here = Absolute(".");
  const std::string given = out.empty() || toStdout ? "" : Absolute(out);
  int index = -1;
  int status = LoadAndFind(c, archive, entryName, index);
  if (index < 0) return status;
  const HogEntry& entry = c.State.Entries[static_cast<size_t>(index)];
  // The editor's question, answered by --yes.
  if (ToLowerAscii(GetExtension(entry.Listed)) != "txb" &&
      c.Ui.MsgBox("This file doesn't have a TXB extension\rConvert anyway?", mb::YesNo,
                  "Not a TXB File") != mb::IdYes) {
    return ExitProblems;
  }
  // The editor's proposal, in the current folder: a name from the archive never leaves it.
  std::string output;
  if (toStdout) {
    output = OutputScratch(c);
    if (output.empty()) return ExitProblems;
  } else {
    output = given.empty()
                 ? JoinPath(here, ProposedFileName(BeforeLastDot(UnpaddedName(entry)) + ".txt"))
                 : given;
    if (!c.Force && NameTaken(output)) {
      c.Ui.Say(output + " already exists (--force replaces it)");
      return ExitProblems;
    }
  }
  if (!CompanionReady(c)) return ExitUsage;
  const Outcome exported = ExportEntryText(c.State, c.Ui, index, output);
  status = Worse(status, Report(c, exported));
  if (!exported.DidSomething()) return status;
  if (toStdout) {
    c.Out.flush();
    if (!CopyToOutput(c, output)) return ExitProblems;
  } else {
    Written(c, FileNameOnly(output));
  }
  return status;
}

int ImportCommand(Context& c, const std::string& archive, const std::string& in,
                  const std::string& entryName) {
  const bool fromStdin = IsStream(in);
  if (fromStdin && entryName.empty()) {
    c.Ui.Say("a text from standard input needs the ENTRY name it is to have");
    return ExitUsage;
  }
  std::string input = fromStdin ? "" : Absolute(in);
  if (!fromStdin) {
    c.Ui.About = input;
    if (!Readable(c, input)) return ExitUsage;
  }
  if (const int failed = LoadForWriting(c, archive)) return failed;
  if (!CompanionReady(c)) return ExitUsage;
  if (fromStdin) {
    input = SpoolInput(c);
    if (input.empty()) return ExitUsage;
  }
  int status = LoadMissionBeside(c);
  const Outcome imported = ImportEntryText(
      c.State, c.Ui, input, entryName.empty() ? ImportedEntryName(input) : entryName);
  status = Worse(status, Report(c, imported));
  if (!imported.DidSomething()) return status;
  return SaveAndReport(c, status);
}

namespace {

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A table row: the cells padded to the widths, two spaces apart, the last one as it is.
std::string Row(const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    line += cells[i];
    if (i + 1 < cells.size()) line += std::string(widths[i] > cells[i].size() ? widths[i] - cells[i].size() : 0, ' ') + "  ";
  }
  return line;
}

std::string JsonStrings(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ',';
    out += JsonString(texts[i]);
  }
  return out + "]";
}

std::string FlagNames(uint8_t flags) {
  std::vector<std::string> names;
  for (auto [bit, name] : {std::pair{BitmapFlag::Transparent, "transparent"},
                           std::pair{BitmapFlag::SuperTransparent, "super-transparent"},
                           std::pair{BitmapFlag::NoLighting, "no-lighting"}, std::pair{BitmapFlag::Rle, "rle"},
                           std::pair{BitmapFlag::RleBig, "rle-big"}})
    if (flags & bit) names.push_back(name);
  return JsonStrings(names);
}

void SoundRows(const std::vector<SoundHeader>& sounds, bool json, std::string& out) {
  if (json) {
    out += ",\"sounds\":[";
    for (size_t i = 0; i < sounds.size(); ++i) {
      const SoundHeader& s = sounds[i];
      if (i) out += ',';
      out += "\n{\"index\":" + std::to_string(i) + ",\"name\":" + JsonString(s.Name) +
             ",\"length\":" + std::to_string(s.Length) + ",\"rate\":" + std::to_string(s.Rate) +
             ",\"seconds\":" + Fixed(static_cast<double>(s.Length) / s.Rate, 3) +
             ",\"adpcm\":" + (s.Adpcm ? "true" : "false") + "}";
    }
    out += "]";
    return;
  }
  const std::vector<size_t> widths = {5, 8, 8, 5};
  out += Row({"index", "name", "length", "rate", "seconds"}, widths) + "\n";
  for (size_t i = 0; i < sounds.size(); ++i) {
    const SoundHeader& s = sounds[i];
    out += Row({std::to_string(i), Escaped(s.Name, CharsetFor(STDOUT_FILENO)), std::to_string(s.Length), std::to_string(s.Rate),
                Fixed(static_cast<double>(s.Length) / s.Rate, 2)},
               widths) +
           "\n";
  }
}

}  // namespace

int InfoCommand(Context& c, const std::string& archive, const std::string& entryName, bool json) {
  int index = -1;
  int status = LoadAndFind(c, archive, entryName, index);
  if (index < 0) return status;
  EntryData data;
  if (!OpenEntryData(data, c.State, c.Ui, index)) return ExitProblems;
  const std::string name = data.Name();
  const std::string shown = Escaped(name, CharsetFor(STDOUT_FILENO));
  const std::string head = data.Read(0, 4096);
  const ByteSource source = SourceOf(data);
  std::string out = json ? "{\"entry\":" + JsonString(name) + ",\"size\":" + std::to_string(data.Size()) : "";
  std::vector<std::string> problems;
  std::string error;
  const ViewKind kind = ViewKindFor(name, head);
  if (kind == ViewKind::Textures) {
    const auto t = ReadTextureFile(source, name, error);
    if (!t) {
      c.Ui.Say(shown + ": " + error);
      return ExitProblems;
    }
    problems = t->Problems;
    const bool pog = t->Layout == TextureLayout::Pog;
    if (json) {
      out += ",\"kind\":\"textures\",\"variant\":" + JsonString(t->Variant) + ",\"bitmaps\":[";
      for (size_t i = 0; i < t->Bitmaps.size(); ++i) {
        const BitmapHeader& b = t->Bitmaps[i];
        if (i) out += ',';
        out += "\n{\"index\":" + std::to_string(i) + ",\"name\":" + JsonString(b.Name) +
               ",\"frame\":" + (b.Frame < 0 ? "null" : std::to_string(b.Frame)) +
               ",\"width\":" + std::to_string(b.Width) + ",\"height\":" + std::to_string(b.Height) +
               ",\"flags\":" + FlagNames(b.Flags) + ",\"avg_color\":" + std::to_string(b.AvgColour) +
               (pog ? ",\"replaces\":" + std::to_string(b.Replaces) : "") + "}";
      }
      out += "]";
      if (!t->Sounds.empty()) SoundRows(t->Sounds, true, out);
    } else {
      out += shown + ": " + t->Variant + ", " + std::to_string(t->Bitmaps.size()) +
             (t->Bitmaps.size() == 1 ? " bitmap" : " bitmaps");
      if (!t->Sounds.empty()) out += ", " + std::to_string(t->Sounds.size()) + (t->Sounds.size() == 1 ? " sound" : " sounds");
      out += "\n";
      const std::vector<size_t> widths = {5, 11, 9, 12, 3};
      std::vector<std::string> title = {"index", "name", "size", "flags", "avg"};
      if (pog) title.push_back("replaces");
      out += Row(title, widths) + "\n";
      for (size_t i = 0; i < t->Bitmaps.size(); ++i) {
        const BitmapHeader& b = t->Bitmaps[i];
        std::vector<std::string> cells = {std::to_string(i), Escaped(b.Name, CharsetFor(STDOUT_FILENO)),
                                          std::to_string(b.Width) + "x" + std::to_string(b.Height),
                                          BitmapFlagText(b.Flags), std::to_string(b.AvgColour)};
        if (pog) cells.push_back(std::to_string(b.Replaces));
        out += Row(cells, widths) + "\n";
      }
      if (!t->Sounds.empty()) SoundRows(t->Sounds, false, out);
    }
  } else if (kind == ViewKind::Sounds) {
    const auto sounds = ReadSoundFile(source, name, problems, error);
    if (!sounds) {
      c.Ui.Say(shown + ": " + error);
      return ExitProblems;
    }
    if (json) out += ",\"kind\":\"sounds\"";
    else out += shown + ": sound file, " + std::to_string(sounds->size()) + (sounds->size() == 1 ? " sound\n" : " sounds\n");
    SoundRows(*sounds, json, out);
  } else if (kind == ViewKind::Palette) {
    const std::string bytes = data.Read(0, std::min<int64_t>(data.Size(), PaletteFileSize + 1));
    if (bytes.size() < 768) {
      c.Ui.Say(shown + ": a palette holds 768 bytes of colours; this entry has " + std::to_string(bytes.size()));
      return ExitProblems;
    }
    const bool fades = DecodeFadeTables(bytes).has_value();
    if (!fades)
      problems.push_back("the game reads a palette file only when it is exactly " + std::to_string(PaletteFileSize) +
                         " bytes; this one it would read as all black");
    if (json) {
      out += ",\"kind\":\"palette\",\"fade_levels\":" + std::to_string(fades ? FadeLevels : 0);
    } else {
      out += shown + ": palette, 256 colours" +
             (fades ? ", " + std::to_string(FadeLevels) + " fade levels" : std::string(", no fade tables")) + "\n";
    }
  } else if (kind == ViewKind::Font) {
    const std::string bytes = data.Read(0, std::min<int64_t>(data.Size(), MaxFontBytes));
    const auto f = data.Size() > MaxFontBytes ? std::nullopt : ReadFont(bytes, error);
    if (!f) {
      c.Ui.Say(shown + ": " + (error.empty() ? "it is too large to be a font" : error));
      return ExitProblems;
    }
    std::vector<std::string> flags;
    if (f->Flags & FontFlag::Colour) flags.push_back("color");
    if (f->Flags & FontFlag::Proportional) flags.push_back("proportional");
    if (f->Flags & FontFlag::Kerned) flags.push_back("kerned");
    if (json) {
      out += ",\"kind\":\"font\",\"width\":" + std::to_string(f->Width) + ",\"height\":" + std::to_string(f->Height) +
             ",\"flags\":" + JsonStrings(flags) + ",\"baseline\":" + std::to_string(f->Baseline) +
             ",\"first\":" + std::to_string(f->MinChar) + ",\"last\":" + std::to_string(f->MaxChar) + ",\"glyphs\":[";
      for (size_t i = 0; i < f->Glyphs.size(); ++i) {
        if (i) out += ',';
        out += "{\"char\":" + std::to_string(f->Glyphs[i].Character) +
               ",\"width\":" + std::to_string(f->Glyphs[i].Width) + "}";
      }
      out += "]";
    } else {
      std::string kinds;
      for (const std::string& k : flags) kinds += ", " + k;
      out += shown + ": font, " + std::to_string(f->Width) + "x" + std::to_string(f->Height) +
             (f->Flags & FontFlag::Colour ? "" : ", mono") + kinds + ", characters " + std::to_string(f->MinChar) +
             "-" + std::to_string(f->MaxChar) + ", baseline " + std::to_string(f->Baseline) + "\n";
    }
  } else if (kind == ViewKind::Music) {
    const auto bytes = data.Size() > MaxMusicBytes ? std::string() : data.Read(0, data.Size());
    const auto header = ReadHmpHeader(bytes, error);
    const auto midi = header ? HmpToMidi(bytes, error) : std::nullopt;
    if (!header) {
      c.Ui.Say(shown + ": " + (data.Size() > MaxMusicBytes ? "it is too large to be music" : error));
      return ExitProblems;
    }
    if (!midi) problems.push_back(error);
    if (json)
      out += ",\"kind\":\"music\",\"tracks\":" + std::to_string(header->Tracks) +
             ",\"tempo\":" + std::to_string(header->Tempo) +
             ",\"midi_size\":" + (midi ? std::to_string(midi->size()) : "null");
    else
      out += shown + ": HMP music, " + std::to_string(header->Tracks) + " tracks, tempo " +
             std::to_string(header->Tempo) + (midi ? ", " + std::to_string(midi->size()) + " bytes as MIDI" : "") + "\n";
  } else if (kind == ViewKind::Frames) {
    const auto anim = data.Size() > MaxAnimBytes ? std::nullopt : ReadAnimBrush(data.Read(0, data.Size()), error);
    if (!anim) {
      c.Ui.Say(shown + ": " + (error.empty() ? "it is too large to be an animation" : error));
      return ExitProblems;
    }
    if (json)
      out += ",\"kind\":\"animation\",\"width\":" + std::to_string(anim->Width) + ",\"height\":" +
             std::to_string(anim->Height) + ",\"frames\":" + std::to_string(anim->Frames.size());
    else
      out += shown + ": animation, " + std::to_string(anim->Frames.size()) + " frames of " +
             std::to_string(anim->Width) + "x" + std::to_string(anim->Height) + "\n";
  } else if (kind == ViewKind::Level) {
    // A level is a megabyte or two; one far larger is no level the game loads.
    constexpr int64_t kMostRead = 64 << 20;
    if (data.Size() > kMostRead) {
      c.Ui.Say(shown + ": it is too large to be a level");
      return ExitProblems;
    }
    const LevelSummary level = ReadLevel(data.Read(0, data.Size()), name);
    bool refused = false;
    for (const FileIssue& issue : level.Issues) refused = refused || issue.Problem;
    if (json) {
      const auto counts = [](const std::map<int, uint32_t>& ids) {
        std::string o = "{";
        for (const auto& [id, n] : ids) {
          if (o.size() > 1) o += ',';
          o += JsonString(std::to_string(id));
          o += ':';
          o += std::to_string(n);
        }
        return o + "}";
      };
      std::string textures = "[";
      for (const int t : level.Textures) {
        if (textures.size() > 1) textures += ',';
        textures += std::to_string(t);
      }
      std::string issues = "[";
      for (const FileIssue& issue : level.Issues)
        issues += std::string(issues.size() > 1 ? "," : "") + "{\"level\":" +
                  (issue.Problem ? "\"problem\"" : "\"warning\"") + ",\"kind\":" + JsonString(issue.Kind) +
                  ",\"text\":" + JsonString(issue.Text) +
                  (issue.Record >= 0 ? ",\"record\":" + std::to_string(issue.Record) : "") + "}";
      out += ",\"kind\":\"level\",\"game\":" + JsonString(LevelGameName(level.Game)) +
             ",\"version\":" + std::to_string(level.Version) + ",\"name\":" + JsonString(level.LevelName) +
             ",\"palette\":" + JsonString(level.Palette) + ",\"vertices\":" + std::to_string(level.Vertices) +
             ",\"segments\":" + std::to_string(level.Segments) + ",\"game_version\":" +
             std::to_string(level.GameVersion) + ",\"objects\":" + std::to_string(level.Objects) +
             ",\"walls\":" + std::to_string(level.Walls) + ",\"triggers\":" + std::to_string(level.Triggers) +
             ",\"matcens\":" + std::to_string(level.Matcens) + ",\"player_starts\":" +
             std::to_string(level.PlayerStarts) + ",\"coop_starts\":" + std::to_string(level.CoopStarts) +
             ",\"reactors\":" + std::to_string(level.Reactors) + ",\"hostages\":" +
             std::to_string(level.Hostages) + ",\"robots\":" + counts(level.RobotsById) +
             ",\"powerups\":" + counts(level.PowerupsById) + ",\"textures\":" + textures + "]" +
             ",\"issues\":" + issues + "]";
      for (const FileIssue& issue : level.Issues)
        if (issue.Problem) problems.push_back(issue.Text);
    } else {
      out += shown + ": " + LevelSummaryText(level);
      if (refused) status = ExitProblems;
    }
  } else {
    c.Ui.Say(shown + ": no summary for this kind of entry (bitmaps, sounds, palettes, fonts, music, "
                     "animations and levels have one)");
    return ExitProblems;
  }
  if (json) {
    out += ",\"problems\":" + JsonStrings(problems) + "}\n";
  }
  c.Out << out;
  for (const std::string& p : problems) c.Ui.Say(shown + ": " + p);
  return problems.empty() ? status : ExitProblems;
}

int ExportMediaCommand(Context& c, const std::string& archive, const std::vector<std::string>& entries,
                       const std::string& as, const std::string& palette, const std::string& dir) {
  const std::string target = Absolute(dir.empty() ? "." : dir);
  int status = Load(c, archive);
  if (status == ExitUsage) return status;
  std::vector<int> indexes;
  for (const std::string& e : entries) {
    const int index = FindListedName(c.State, e);
    if (index < 0) {
      c.Ui.Say("no entry is named " + PrintableName(e));
      status = Worse(status, ExitProblems);
    } else {
      indexes.push_back(index);
    }
  }
  std::error_code error;
  fs::create_directories(target, error);
  if (!fs::is_directory(target, error)) {
    c.Ui.Say(target + " is not a folder" + (error ? ": " + error.message() : ""));
    return ExitUsage;
  }
  const MediaFormat format = as == "png" ? MediaFormat::Png : as == "wav" ? MediaFormat::Wav : MediaFormat::Midi;
  std::vector<std::string> written;
  const Outcome outcome = ExportMedia(c.State, c.Ui, indexes, format, palette, target, c.Force, written);
  for (const std::string& w : written) Written(c, w);
  return Worse(status, Report(c, outcome));
}

int MissionCommand(Context& c, const std::string& archive) {
  const std::string path = Absolute(archive);
  c.Ui.About = path;
  if (!Readable(c, path)) return ExitUsage;
  if (!FindMissionFile(c.State, c.Ui, path)) {
    c.Ui.Say("no mission file lies beside " + path);
    return ExitProblems;
  }
  const std::string name = c.State.Mission.FileName;  // the reader puts the path there
  c.Ui.About = JoinPath(PathOnly(path), name);
  const bool whole = LoadMission(c.State, c.Ui, c.Ui.About);
  // The model in the layout of a mission file, headed by a comment naming the file read,
  // so that the output reads back as a mission file. Control bytes are escaped as list
  // escapes them, so that a value cannot move the terminal's cursor or end a line.
  const Charset shown = CharsetFor(c.OutFd);
  const std::string text = MissionFileText(c.State.Mission);
  std::string lines = "; " + Escaped(name, shown) + "\n";
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines += Escaped(line, shown) + '\n';
      line.clear();
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines += Escaped(line, shown) + '\n';
  c.Out << lines;
  return whole ? ExitDone : ExitProblems;
}

int CheckCommand(Context& c, const std::string& archive, bool json) {
  const std::string path = Absolute(archive);
  c.Ui.About = path;
  if (!Readable(c, path)) return ExitUsage;
  std::vector<Finding> findings;
  if (!CheckArchive(c.State, c.Ui, path, findings)) return ExitUsage;
  int problems = 0, warnings = 0;
  for (const Finding& f : findings) (f.Level == FindingLevel::Problem ? problems : warnings)++;
  if (json) {
    c.Out << "{\"archive\":" << JsonText(path) << ",\"problems\":" << problems
          << ",\"warnings\":" << warnings << ",\"findings\":[";
    bool first = true;
    for (const Finding& f : findings) {
      c.Out << (first ? "\n" : ",\n") << "{\"level\":\""
            << (f.Level == FindingLevel::Problem ? "problem" : "warning")
            << "\",\"kind\":" << JsonText(f.Kind) << ",\"where\":" << JsonText(f.Where) << ",\"text\":" << JsonText(f.Text) << "}";
      first = false;
    }
    c.Out << (first ? "]}\n" : "\n]}\n");
  } else {
    const Charset shown = CharsetFor(c.OutFd);
    for (const Finding& f : findings) c.Out << Escaped(FindingLine(f), shown) << '\n';
    c.Ui.Note(std::to_string(problems) + (problems == 1 ? " problem, " : " problems, ") +
              std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings"));
  }
  return problems > 0 || c.State.HogDamagedAfter >= 0 ? ExitProblems : ExitDone;
}

}  // namespace zaltro::cli
