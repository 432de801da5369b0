#include "cli/input_files.h"

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/hog_commands.h"
#include "archive/name_slots.h"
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

InputLook::InputLook(const std::string& archive) : archive_(archive) {
  // The files the save replaces, looked up once: an input is one of them when it is the
  // same file (device and inode), under whatever name.
  if (archive.empty()) return;
  for (const std::string& o : {archive, BackupPath(archive)}) {
    struct stat st {};
    if (::stat(o.c_str(), &st) == 0) own_.push_back(st);
  }
}

bool InputLook::Look(Context& c, const std::string& file, FileStamp& stamp) {
  // Readable's checks and messages, on the one stat that is also the file's identity.
  struct stat st {};
  const bool statFailed = folders_.Stat(file, st) != 0;
  if (statFailed || !S_ISREG(st.st_mode)) {
    c.Ui.Say(UnreadableText(file, statFailed, st));
    return false;
  }
  if (folders_.Access(file, R_OK) != 0) {
    c.Ui.Say(file + ": " + LastError().message());
    return false;
  }
  stamp = StampOf(st);
  for (const struct stat& o : own_) {
    if (st.st_dev == o.st_dev && st.st_ino == o.st_ino) {
      c.Ui.Say(file + " is replaced when " + archive_ + " is written; it cannot be added");
      return false;
    }
  }
  return true;
}

bool UsableInputs(Context& c, const std::string& archive, const std::vector<std::string>& files,
                  std::vector<FileStamp>& looked) {
  AboutScope each(c.Ui, "");  // every message names its input
  looked.clear();
  looked.reserve(files.size());
  InputLook look(archive);
  for (const std::string& file : files) {
    FileStamp stamp;
    if (!look.Look(c, file, stamp)) return false;
    looked.push_back(stamp);
  }
  return true;
}

bool NameInput(Context* c, const std::string& input, bool force, const std::string* stdinName,
               std::string& name) {
  name = stdinName ? *stdinName : FileNameOnly(input);
  const std::string cut = name.substr(0, GameEntryNameLength);
  if (!GameNameRefusal(name).empty() && force && GameNameRefusal(cut).empty()) {
    if (c)
      c->Ui.Say(input + ": the game reads at most 12 characters of a name; stored as \"" + cut + "\"");
    name = cut;
  } else if (const std::string refusal = GameNameRefusalText(name); !refusal.empty()) {
    const bool cutHelps = GameNameRefusal(cut).empty();
    if (c)
      c->Ui.Say(refusal + "; " + input + " is not added" +
                (cutHelps ? " (--force stores it under its first 12 characters)" : ""));
    return false;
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
    const bool fromStdin = !stdinScratch.empty() && input == stdinScratch;
    std::string name;
    all = NameInput(&c, input, force, fromStdin ? &stdinName : nullptr, name) && all;
    names.push_back(std::move(name));
  }
  return all;
}

namespace {

// The text of each -T list, in turn. False after a message when one cannot be read.
bool ReadLists(Context& c, const FileList& list, std::deque<std::string>& texts) {
  AboutScope each(c.Ui, "");  // a message names its list
  for (const std::string& from : list.FilesFrom) {
    std::string& text = texts.emplace_back();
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
  }
  return true;
}

// Each name of a list's text, ended by end; an empty one is passed over.
template <class Each>
void ForEachName(std::string_view text, char end, Each each) {
  for (size_t at = 0; at < text.size();) {
    size_t stop = text.find(end, at);
    if (stop == std::string_view::npos) stop = text.size();
    if (stop > at) each(text.substr(at, stop - at));
    at = stop + 1;
  }
}

}  // namespace

bool ListedNames(Context& c, const FileList& list, std::vector<std::string>& names) {
  std::deque<std::string> texts;
  if (!ReadLists(c, list, texts)) return false;
  for (const std::string& text : texts)
    ForEachName(text, list.Null ? '\0' : '\n', [&](std::string_view name) { names.emplace_back(name); });
  return true;
}

bool GivenInputs::Gather(Context& c, const FileList& list, std::vector<std::string_view> operands) {
  if (!ReadLists(c, list, lists_)) return false;
  const char end = list.Null ? '\0' : '\n';
  size_t count = operands.size() + list.Given.size();
  for (const std::string& text : lists_) ForEachName(text, end, [&](std::string_view) { ++count; });
  names_ = std::move(operands);
  names_.reserve(count);
  for (const std::string& g : list.Given) names_.emplace_back(g);
  for (const std::string& text : lists_) ForEachName(text, end, [&](std::string_view name) { names_.push_back(name); });

  const bool listFromStdin = std::count(list.FilesFrom.begin(), list.FilesFrom.end(),
                                        std::string(StandardStream)) > 0;
  const auto dashes = std::count(names_.begin(), names_.end(), std::string_view(StandardStream));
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
  folder_ = list.Directory.empty() ? "" : Absolute(list.Directory);
  if (!list.Exclude.empty()) {
    names_.erase(std::remove_if(names_.begin(), names_.end(),
                                [&](std::string_view g) {
                                  return g != StandardStream && Excluded(list.Exclude, std::string(g));
                                }),
                 names_.end());
  }
  for (size_t i = 0; dashes == 1 && i < names_.size(); ++i) {
    if (names_[i] != StandardStream) continue;
    stdinScratch_ = SpoolInput(c);
    if (stdinScratch_.empty()) return false;
    stdinAt_ = i;
  }
  return true;
}

std::string GivenInputs::Path(size_t i) const {
  if (i == stdinAt_) return stdinScratch_;
  const std::string g(names_[i]);
  return folder_.empty() || (!g.empty() && g[0] == '/') ? Absolute(g) : JoinPath(folder_, g);
}

bool GatherInputs(Context& c, const FileList& list, std::vector<std::string>& inputs,
                  std::string& stdinScratch) {
  GivenInputs given;
  if (!given.Gather(c, list, list.Operands)) return false;
  inputs.clear();
  inputs.reserve(given.Count());
  for (size_t i = 0; i < given.Count(); ++i) inputs.push_back(given.Path(i));
  stdinScratch = given.StdinScratch();
  return true;
}

int TakeInputs(Context& c, const std::string& archive, const FileList& list, Inputs& in) {
  std::string stdinScratch;
  if (!GatherInputs(c, list, in.Paths, stdinScratch)) return ExitUsage;
  if (!UsableInputs(c, archive, in.Paths, in.Looked)) return ExitUsage;
  if (!EntryNames(c, in.Paths, c.Force, in.Names, stdinScratch, list.StdinName)) return ExitProblems;
  return ExitDone;
}

int CreateInputs::Take(Context& c, const std::string& archive, FileList&& list) {
  if (!given_.Gather(c, list, std::move(list.Operands))) return ExitUsage;
  force_ = c.Force;
  stdinName_ = list.StdinName;
  const size_t count = given_.Count();
  {
    AboutScope each(c.Ui, "");  // every message names its input
    looked_.reserve(count);
    InputLook look(archive);
    for (size_t i = 0; i < count; ++i) {
      FileStamp s;
      if (!look.Look(c, given_.Path(i), s)) return ExitUsage;
      looked_.push_back({s.Size, s.MtimeNs, s.CtimeNs, s.Inode, s.Device});
    }
  }
  AboutScope each(c.Ui, "");
  // The names, letter case folded, through one array of slots (as the add finds them):
  // for each name its first input, which is its entry, and there the last input of it.
  NameSlots slots(count);
  dataOf_.assign(count, 0);
  entries_.reserve(count);
  bool all = true;
  for (size_t i = 0; i < count; ++i) {
    std::string name;
    all = NameInput(&c, given_.Path(i), force_, given_.FromStdin(i) ? &stdinName_ : nullptr, name) && all;
    const size_t first = slots.FindOrAdd(HashOf(name, true), i,
                                         [&](size_t j) { return EqualsIgnoreCase(NameOf(j), name); });
    if (first == i) {
      entries_.push_back(static_cast<uint32_t>(i));
    } else {
      repeats_.emplace_back(i, dataOf_[first]);
    }
    dataOf_[first] = static_cast<uint32_t>(i);
  }
  return all ? ExitDone : ExitProblems;
}

std::string CreateInputs::NameOf(size_t input) const {
  std::string name;
  NameInput(nullptr, given_.Path(input), force_, given_.FromStdin(input) ? &stdinName_ : nullptr, name);
  return name;
}

FileStamp CreateInputs::StampOf(size_t input) const {
  FileStamp s;
  const Looked& l = looked_[input];
  s.Valid = s.Regular = true;
  s.Size = l.Size;
  s.MtimeNs = l.MtimeNs;
  s.CtimeNs = l.CtimeNs;
  s.Inode = l.Inode;
  s.Device = l.Device;
  return s;
}

Outcome CreateInputs::Add(Ui& ui, int& refused) const {
  // Into an empty table every file that can be stored gets its place; only what cannot
  // (too large for the record) is said, as the add says it.
  std::vector<int> indexes(given_.Count(), 0);
  for (size_t i = 0; i < indexes.size(); ++i) {
    FileStamp stamp = StampOf(i);
    if (!Addable(ui, given_.Path(i), stamp)) indexes[i] = -1;
  }
  return AddedOutcome([&](size_t i) { return given_.Path(i); }, repeats_, indexes, &refused);
}

int64_t CreateInputs::SizeOf(size_t i) const {
  return static_cast<int64_t>(looked_[dataOf_[entries_[i]]].Size);
}

const HogEntry& CreateInputs::At(size_t i) {
  const size_t first = entries_[i];
  entry_.Listed = NameOf(first);
  entry_.Name = NameFromText(entry_.Listed);
  NulPadEntryName(entry_);
  entry_.Size = static_cast<int32_t>(looked_[dataOf_[first]].Size);
  entry_.DataOffset = 0;
  entry_.Source = given_.Path(dataOf_[first]);
  return entry_;
}

bool CreateInputs::Unchanged(size_t i, const FileStamp& now) const {
  return SameStamp(now, StampOf(dataOf_[entries_[i]]));
}

}  // namespace zaltro::cli
