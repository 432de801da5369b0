#include "cli/input_files.h"

#include <algorithm>

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/command_support.h"
#include "archive/safe_names.h"
#include "platform/paths.h"

namespace zaltro::cli {

namespace {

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

}  // namespace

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
                std::vector<std::string>& names, const std::string& stdinScratch,
                const std::string& stdinName) {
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

int TakeInputs(Context& c, const std::string& archive, const FileList& list, Inputs& in) {
  std::string stdinScratch;
  if (!GatherInputs(c, list, in.Paths, stdinScratch)) return ExitUsage;
  if (!UsableInputs(c, archive, in.Paths, in.Looked)) return ExitUsage;
  if (!EntryNames(c, in.Paths, c.Force, in.Names, stdinScratch, list.StdinName)) return ExitProblems;
  return ExitDone;
}

}  // namespace zaltro::cli
