#include "cli/commands.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

#include "hog/entry_ops.h"
#include "hog/game_check.h"
#include "hog/hog.h"
#include "hog/hog_writer.h"
#include "hog/safe_names.h"
#include "hog/text_commands.h"
#include "mission/mission_file.h"
#include "shell/companion_binding.h"
#include "ui/paths.h"

namespace zaltro::cli {

namespace fs = std::filesystem;

namespace {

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
  return (fs::path(here) / path).string();
}

// An input file that must exist and be readable, looked up once: false after a message.
bool Readable(Context& c, const std::string& title, const std::string& path, struct stat& st) {
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    c.Ui.MsgBox(path + " is not a file that can be read", mb::IconExclamation, title);
    return false;
  }
  if (::access(path.c_str(), R_OK) != 0) {
    c.Ui.MsgBox(path + ": " + LastError().message(), mb::IconExclamation, title);
    return false;
  }
  return true;
}

int Finish(Context& c) { return c.Ui.Problems() > 0 ? ExitProblems : ExitDone; }

bool Readable(Context& c, const std::string& title, const std::string& path) {
  struct stat st {};
  return Readable(c, title, path, st);
}

bool Load(Context& c, const std::string& title, const std::string& archive) {
  if (!Readable(c, title, archive)) return false;
  return LoadHog(c.State, c.Ui, archive);
}

// Loads an archive that the command will save: locked from before it is read until the
// process ends, so that another writer's save cannot fall between and be lost. Returns
// ExitDone, or the exit code after a message.
int LoadForWriting(Context& c, const std::string& title, const std::string& archive) {
  if (!Readable(c, title, archive)) return ExitUsage;
  std::error_code error;
  c.State.HogLock = ArchiveLock::Acquire(archive, c.State.LockWaitMs, error);
  if (!c.State.HogLock) {
    if (error == std::errc::operation_would_block)
      c.Ui.MsgBox(archive + " is being written by another program; nothing was changed" +
                      " (--wait sets how many seconds to wait for it)",
                  mb::IconExclamation, title);
    else
      c.Ui.MsgBox(archive + ": " + error.message(), mb::IconExclamation, title);
    return ExitProblems;
  }
  if (!LoadHog(c.State, c.Ui, archive)) return ExitUsage;
  if (c.State.HogDamagedAfter >= 0 && !c.Force) {
    c.Ui.MsgBox(archive + " is damaged; nothing was written (--force saves what could be read," +
                    " keeping the damaged file as " + BackupPath(archive) + ")",
                mb::IconExclamation, title);
    return ExitProblems;
  }
  return ExitDone;
}

// The mission beside the archive, read the way the editor reads it after opening, so that
// a save rewrites it. One that cannot be read whole is left alone: rewriting it from the
// part that was read would lose the rest.
void LoadMissionBeside(Context& c) {
  if (!FindMissionFile(c.State, c.Ui, c.State.HogPath)) return;
  const std::string path = JoinPath(PathOnly(c.State.HogPath), c.State.Mission.FileName);
  if (!ReadMissionFile(c.State, c.Ui, path)) {
    c.State.Mission.Present = false;
    c.Ui.Say("zaltro-cli", "The mission file " + path + " is left as it is");
  }
}

// The files an archive is to be made of: each must be readable, and none may be a file
// that saving the archive replaces (the archive, its backup, the scratch file).
bool UsableInputs(Context& c, const std::string& title, const std::string& archive,
                  const std::vector<std::string>& files) {
  const std::string own[] = {archive, BackupPath(archive)};
  constexpr int kOwn = 2;
  // The files the save replaces, looked up once: an input is one of them when it is the
  // same file (device and inode), under whatever name.
  struct stat ownStat[kOwn];
  bool ownThere[kOwn];
  for (int i = 0; i < kOwn; ++i) ownThere[i] = ::stat(own[i].c_str(), &ownStat[i]) == 0;
  for (const std::string& file : files) {
    struct stat st {};
    if (!Readable(c, title, file, st)) return false;
    for (int i = 0; i < kOwn; ++i) {
      if (ownThere[i] && st.st_dev == ownStat[i].st_dev && st.st_ino == ownStat[i].st_ino) {
        c.Ui.MsgBox(file + " is replaced when " + archive + " is written; it cannot be added",
                    mb::IconExclamation, title);
        return false;
      }
    }
  }
  return true;
}

// Adds each file under its own name. Two files of one name (letter case ignored) make one
// entry, the later file's data in it: said, since the earlier file is then not stored.
// True when every file became (the data of) an entry.
bool AddFiles(Context& c, const std::string& title, const std::vector<std::string>& inputs,
              const std::vector<std::string>& names) {
  std::map<std::string, std::string> given;  // lower-cased entry name -> file
  std::vector<std::pair<std::string, std::string>> files;
  files.reserve(inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string& input = inputs[i];
    const std::string& name = names[i];
    const auto [earlier, first] = given.emplace(ToLowerAscii(name), input);
    if (!first) {
      c.Ui.MsgBox(input + " has the name of " + earlier->second +
                      ", given before; its data takes that file's place",
                  mb::IconExclamation, title);
      earlier->second = input;
    }
    files.emplace_back(name, input);
  }
  const std::vector<int> indexes = AddOrReplaceEntries(c.State, c.Ui, files);
  return std::find(indexes.begin(), indexes.end(), -1) == indexes.end();
}

// The entry name of each input: its file name, which the game must be able to read. A name
// of more than 12 characters is refused, or with force cut to its first 12 (said); one with a
// space or a control byte is refused. False, before anything is written, when one is refused.
bool EntryNames(Context& c, const std::string& title, const std::vector<std::string>& inputs,
                bool force, std::vector<std::string>& names) {
  bool all = true;
  names.clear();
  for (const std::string& input : inputs) {
    std::string name = FileNameOnly(input);
    const std::string cut = name.substr(0, GameEntryNameLength);
    if (!GameNameRefusal(name).empty() && force && GameNameRefusal(cut).empty()) {
      c.Ui.Say(title, input + ": the game reads at most 12 characters of a name; stored as \"" +
                          PrintableName(cut) + "\"");
      name = cut;
    } else if (const std::string refusal = GameNameRefusalText(name); !refusal.empty()) {
      const bool cutHelps = GameNameRefusal(cut).empty();
      c.Ui.MsgBox(refusal + "; " + input + " is not added" +
                      (cutHelps ? " (--force stores it under its first 12 characters)" : ""),
                  mb::IconExclamation, title);
      all = false;
    }
    names.push_back(name);
  }
  return all;
}

void SayNoEntryNamed(Context& c, const std::string& name, const std::string& title) {
  c.Ui.MsgBox("No entry is named " + PrintableName(name), mb::IconExclamation, title);
}

int SaveAndFinish(Context& c) {
  SaveHog(c.State, c.Ui, c.Force);
  return Finish(c);
}

}  // namespace

int ListCommand(Context& c, const std::string& archive) {
  if (!Load(c, "list", Absolute(archive))) return ExitUsage;
  // Lines gathered into large writes: a stream call per field is most of the time of a
  // listing of a few hundred thousand entries.
  std::string lines;
  lines.reserve(1 << 16);
  for (const HogEntry& e : c.State.Entries) {
    lines += PrintableName(e.Listed);
    lines += '\t';
    char size[16];
    lines.append(size, std::to_chars(size, size + sizeof size, e.Size).ptr);
    lines += '\n';
    if (lines.size() >= (1 << 16) - 64) {
      c.Out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
      lines.clear();
    }
  }
  c.Out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
  return Finish(c);
}

int ExtractCommand(Context& c, const std::string& archive, const std::vector<std::string>& names,
                   const std::string& dir, bool force) {
  const std::string target = Absolute(dir.empty() ? "." : dir);
  if (!Load(c, "extract", Absolute(archive))) return ExitUsage;
  std::error_code error;
  fs::create_directories(target, error);  // a folder that is there already is no error
  if (!fs::is_directory(target, error)) {
    c.Ui.MsgBox(target + " is not a folder" + (error ? ": " + error.message() : ""),
                mb::IconExclamation, "extract");
    return ExitUsage;
  }

  std::vector<int> indexes;
  if (names.empty()) {
    for (int i = 0; i <= c.State.LastEntry(); ++i) indexes.push_back(i);
  }
  for (const std::string& name : names) {
    const int index = FindListedName(c.State, name);
    if (index < 0)
      SayNoEntryNamed(c, name, "extract");
    else
      indexes.push_back(index);
  }

  for (const ExtractionStep& step : PlanExtraction(c.State, indexes, target, force)) {
    if (!step.Refusal.empty()) {
      c.Ui.MsgBox(step.Refusal + (step.Exists ? " (--force replaces it)" : ""),
                  mb::IconExclamation, "extract");
      continue;
    }
    ExtractEntryTo(c.State, c.Ui, step.Index, step.Target);
  }
  return Finish(c);
}

int AddCommand(Context& c, const std::string& archive, const std::vector<std::string>& files) {
  const std::string path = Absolute(archive);
  std::vector<std::string> inputs, names;
  for (const std::string& f : files) inputs.push_back(Absolute(f));
  if (!Readable(c, "add", path) || !UsableInputs(c, "add", path, inputs)) return ExitUsage;
  if (!EntryNames(c, "add", inputs, c.Force, names)) return ExitProblems;
  if (const int failed = LoadForWriting(c, "add", path)) return failed;
  LoadMissionBeside(c);
  AddFiles(c, "add", inputs, names);
  return SaveAndFinish(c);
}

int RemoveCommand(Context& c, const std::string& archive, const std::vector<std::string>& names) {
  if (const int failed = LoadForWriting(c, "remove", Absolute(archive))) return failed;
  LoadMissionBeside(c);
  bool removed = false;
  for (const std::string& name : names) {
    const int index = FindListedName(c.State, name);
    if (index < 0) {
      SayNoEntryNamed(c, name, "remove");
      continue;
    }
    // Naming the entry on the command line is the answer to "Delete file ...?".
    c.Ui.SelectIndex(index);
    c.Ui.Answers.assign(1, mb::IdYes);
    removed = DeleteFile(c.State, c.Ui) || removed;
    c.Ui.Answers.clear();
  }
  if (!removed) return Finish(c);
  return SaveAndFinish(c);
}

int RenameCommand(Context& c, const std::string& archive, const std::string& oldName,
                  const std::string& newName) {
  if (newName.empty()) {
    c.Ui.MsgBox("The new name is empty", mb::IconExclamation, "rename");
    return ExitUsage;
  }
  if (const int failed = LoadForWriting(c, "rename", Absolute(archive))) return failed;
  LoadMissionBeside(c);
  const int index = FindListedName(c.State, oldName);
  if (index < 0) {
    SayNoEntryNamed(c, oldName, "rename");
    return Finish(c);
  }
  c.Ui.SelectIndex(index);
  c.Ui.Inputs.assign(1, newName);
  const bool renamed = RenameFile(c.State, c.Ui);
  c.Ui.Inputs.clear();
  if (!renamed) return Finish(c);
  for (int i = 0; i <= c.State.LastEntry(); ++i) {
    if (i != index && EqualsIgnoreCase(c.State.Entries[static_cast<size_t>(i)].Listed, newName)) {
      c.Ui.MsgBox("Entry " + std::to_string(i + 1) + " has that name already; the archive now " +
                      "holds two entries named " + PrintableName(newName),
                  mb::IconExclamation, "rename");
      break;
    }
  }
  return SaveAndFinish(c);
}

int SortCommand(Context& c, const std::string& archive, const std::string& by) {
  if (const int failed = LoadForWriting(c, "sort", Absolute(archive))) return failed;
  LoadMissionBeside(c);
  // The sort window's answers: "1" by type, "2" by name.
  c.Ui.Sorts.assign(1, by == "type" ? "1" : "2");
  const bool sorted = SortFiles(c.State, c.Ui);
  c.Ui.Sorts.clear();
  if (!sorted) return Finish(c);
  return SaveAndFinish(c);
}

int CreateCommand(Context& c, const std::string& archive, const std::vector<std::string>& files,
                  bool force) {
  const std::string path = Absolute(archive);
  std::vector<std::string> inputs;
  for (const std::string& f : files) inputs.push_back(Absolute(f));
  if (!UsableInputs(c, "create", path, inputs)) return ExitUsage;
  std::vector<std::string> names;
  if (!EntryNames(c, "create", inputs, force, names)) return ExitProblems;

  const bool exists = NameTaken(path);
  if (exists && !force) {
    c.Ui.MsgBox(path + " already exists (--force replaces it, keeping the old one as its .BAK)",
                mb::IconExclamation, "create");
    return ExitProblems;
  }

  ClearHog(c.State);
  // An archive without one of the files asked for is not made.
  if (!AddFiles(c, "create", inputs, names)) return Finish(c);
  // Save As: the target is the dialog's answer; --force answers "Overwrite?".
  c.Ui.Dialogs.assign(1, {path, true});
  if (exists) c.Ui.Answers.assign(1, mb::IdYes);
  SaveHogAs(c.State, c.Ui);
  c.Ui.Dialogs.clear();
  c.Ui.Answers.clear();
  return Finish(c);
}

int ConvertCommand(Context& c, bool toText, const std::string& in, const std::string& out,
                   bool force) {
  const std::string title = toText ? "txb2txt" : "txt2txb";
  const std::string input = Absolute(in);
  const std::string output = Absolute(out);
  if (!Readable(c, title, input)) return ExitUsage;
  if (SameFile(input, output)) {
    c.Ui.MsgBox("The input and the output are the same file", mb::IconExclamation, title);
    return ExitUsage;
  }
  if (!force && NameTaken(output)) {
    c.Ui.MsgBox(output + " already exists (--force replaces it)", mb::IconExclamation, title);
    return ExitProblems;
  }
  if (!CheckCompanionLibrary(c.Ui)) return ExitUsage;
  // The editor's "Txb to Txt" / "Txt to Txb": its two file dialogs are answered with IN and
  // OUT (whether OUT may be replaced was settled above).
  c.Ui.Dialogs.assign({{input, false}, {output, true}});
  if (toText)
    ConvertTxbToTxt(c.State, c.Ui);
  else
    ConvertTxtToTxb(c.State, c.Ui);
  c.Ui.Dialogs.clear();
  return Finish(c);
}

int MissionCommand(Context& c, const std::string& archive) {
  const std::string path = Absolute(archive);
  if (!Readable(c, "mission", path)) return ExitUsage;
  if (!FindMissionFile(c.State, c.Ui, path)) {
    c.Ui.MsgBox("No mission file lies beside " + path, mb::Ok, "mission");
    return ExitProblems;
  }
  const std::string name = c.State.Mission.FileName;  // the reader puts the path there
  ReadMissionFile(c.State, c.Ui, JoinPath(PathOnly(path), name));
  // The model in the layout of a mission file, headed by a comment naming the file read,
  // so that the output reads back as a mission file.
  std::string text = MissionFileText(c.State);
  std::string lines = "; " + name + "\n";
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines += '\n';
    } else {
      lines += text[i];
    }
  }
  c.Out << lines;
  return Finish(c);
}

int CheckCommand(Context& c, const std::string& archive) {
  const std::string path = Absolute(archive);
  if (!Readable(c, "check", path)) return ExitUsage;
  std::vector<Finding> findings;
  if (!CheckArchive(c.State, c.Ui, path, findings)) return ExitUsage;
  int problems = 0, warnings = 0;
  for (const Finding& f : findings) {
    c.Out << FindingLine(f) << '\n';
    (f.Level == FindingLevel::Problem ? problems : warnings)++;
  }
  c.Ui.Say("check", std::to_string(problems) + (problems == 1 ? " problem, " : " problems, ") +
                        std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings"));
  return problems > 0 || c.Ui.Problems() > 0 ? ExitProblems : ExitDone;
}

}  // namespace zaltro::cli
