#include "cli/command_support.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "app/mission_commands.h"
#include "app/text_commands.h"
#include "platform/companion_binding.h"
#include "platform/paths.h"
#include "platform/temp_files.h"

namespace zaltro::cli {

namespace fs = std::filesystem;

int ExitFor(const Outcome& outcome) { return outcome.IsDone() ? ExitDone : ExitProblems; }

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

int Report(Context& c, const Outcome& outcome) {
  for (const std::string& p : outcome.Problems) c.Ui.Say(p);
  if (outcome.IsRefused() && !outcome.Reason.empty()) c.Ui.Say(outcome.Reason);
  return ExitFor(outcome);
}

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

Progress::Progress(Context& c, std::string what, size_t total)
    : ui_(c.Ui), fd_(c.ProgressFd), what_(std::move(what)), total_(total),
      start_(std::chrono::steady_clock::now()) {
  // How long work may run before it shows progress (ZALTRO_PROGRESS_AFTER_MS, for a
  // terminal that wants it sooner or later).
  if (const char* after = std::getenv("ZALTRO_PROGRESS_AFTER_MS"))
    delay_ = std::chrono::milliseconds(std::atol(after));
  // A message in between goes on a line of its own; the progress line comes back after.
  if (fd_ >= 0) ui_.BeforeLine = [this] { Wipe(); };
}

void Progress::FromWriter() {
  if (fd_ >= 0)
    ui_.OnProgress = [this](int64_t done, int64_t) { Step(static_cast<size_t>(done)); };
}

void Progress::Step(size_t done) {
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

void Progress::Finish() {
  Wipe();
  if (fd_ >= 0) {
    ui_.BeforeLine = nullptr;
    ui_.OnProgress = nullptr;
  }
  fd_ = -1;
}

void Progress::Wipe() {
  if (!shown_) return;
  const char wipe[] = "\r\x1b[K";
  WriteAll(fd_, wipe, sizeof wipe - 1);
  shown_ = false;
}

namespace {

// What a failed scratch file is said to be: the folder (or file) and why, as the error
// used to be worded.
std::string ScratchError(const std::error_code& error) {
  return TempDirectory() + ": " + error.message();
}

// Everything from the descriptor in to out, through interrupted and partial reads and
// writes. False with errno set when a read or a write fails.
bool CopyAll(int in, int out) {
  std::vector<char> block(1 << 16);
  for (;;) {
    const ssize_t got = ::read(in, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(out, block.data(), static_cast<size_t>(got))) return false;
  }
}

// A new scratch file of this process that messages call stream ("standard input", ...).
// "" after a message when none can be made.
std::string StreamScratch(Context& c, const char* stream) {
  std::error_code error;
  const std::string scratch = CreateTempFile(c.State.TempFiles, error);
  if (error) {
    c.Ui.Say(std::string("a scratch file for ") + stream + " could not be made: " + ScratchError(error));
    return "";
  }
  c.Ui.Alias(scratch, stream);
  return scratch;
}

}  // namespace

std::string SpoolInput(Context& c) {
  const std::string scratch = StreamScratch(c, kStandardInput);
  if (scratch.empty()) return "";
  std::error_code error;
  FileHandle out = OpenForRewriting(scratch, error);
  bool ok = out.IsOpen() && CopyAll(c.InFd, out.Fd());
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
  const bool ok = in.IsOpen() && CopyAll(in.Fd(), c.OutFd);
  if (!ok) c.Ui.Say(std::string("standard output could not be written: ") + std::strerror(errno));
  return ok;
}

// A new scratch file for output that goes to standard output once complete.
std::string OutputScratch(Context& c) { return StreamScratch(c, kStandardOutput); }

bool CompanionReady(Context& c) {
  AboutScope library(c.Ui, "");
  return CheckCompanionLibrary(c.Ui);
}

std::string UnreadableText(const std::string& path, bool statFailed, const struct stat& st) {
  if (statFailed) return path + ": " + LastError().message();
  if (S_ISDIR(st.st_mode)) return path + ": " + std::make_error_code(std::errc::is_a_directory).message();
  return path + ": not a regular file";
}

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
int ReadMissionToRewrite(Context& c) {
  if (c.NoMission) return ExitDone;
  if (!FindMissionFile(c.State, c.Ui, c.State.HogPath)) return ExitDone;
  const std::string path = JoinPath(PathOnly(c.State.HogPath), c.State.Mission.FileName);
  bool whole = false;
  {
    AboutScope mission(c.Ui, path);  // the reader's messages are about the mission file
    whole = LoadFoundMission(c.State, c.Ui);
  }
  if (!whole) {
    c.Ui.Say("the mission file " + path + " is left as it is");
    return ExitProblems;
  }
  return ExitDone;
}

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

void Written(Context& c, const std::string& name, bool outputIsData) {
  if (!c.Verbose) return;
  if (outputIsData)
    c.Ui.Say(name);
  else
    c.Out << Escaped(name, CharsetFor(c.OutFd)) << '\n';
}

// Saves the archive (to saveAs instead, when given) with progress on a terminal, and says
// what was written and what went wrong.
int SaveAndReport(Context& c, int status, const std::string& saveAs, const ArchiveFormat* format,
                  EntryFeed* feed) {
  // What stood after the damage is not in the saved archive (--force): a problem, even
  // when no listed entry was left out.
  if (c.State.HogDamagedAfter >= 0) status = Worse(status, ExitProblems);
  Progress progress(c, "writing", feed ? feed->Count() : c.State.Entries.size());
  progress.FromWriter();
  std::vector<size_t> leftOut;
  Outcome saved = saveAs.empty() ? SaveArchive(c.State, c.Ui, c.Force)
                                 : SaveArchiveAs(c.State, c.Ui, saveAs, c.Force, format, feed, &leftOut);
  progress.Finish();
  if (saved.DidSomething() && c.Verbose && feed) {
    // The entries written: those the feed gave less those left out (in order).
    for (size_t i = 0, out = 0; i < feed->Count(); ++i) {
      if (out < leftOut.size() && leftOut[out] == i) {
        ++out;
        continue;
      }
      Written(c, feed->At(i).Listed);
    }
  } else if (saved.DidSomething() && c.Verbose) {
    for (const HogEntry& e : c.State.Entries) Written(c, e.Listed);
  }
  return Worse(status, Report(c, saved));
}

}  // namespace zaltro::cli
