// list, extract, add, remove, rename, sort: the commands over an archive's entries.
#include "cli/commands.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/entry_commands.h"
#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "archive/archive_writer.h"
#include "archive/entry_types.h"
#include "archive/safe_names.h"
#include "cli/command_support.h"
#include "cli/input_files.h"
#include "cli/json_text.h"
#include "platform/paths.h"

namespace zaltro::cli {

namespace fs = std::filesystem;

namespace {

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
  if (done < entry.Size) outcome.AddProblem(IncompleteEntryText(entry, done, *c.State.Format));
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
  const Outcome outcome = ExtractEntriesToFolder(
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
  Inputs in;
  if (const int unusable = TakeInputs(c, path, files, in)) return unusable;
  if (in.Paths.empty()) return ExitDone;  // lists that name nothing: nothing to save
  if (const int failed = LoadForWriting(c, archive)) return failed;
  int status = ReadMissionToRewrite(c);
  const Outcome added = AddFiles(c.State, c.Ui, in.Paths, nullptr, &in.Names, &in.Looked);
  status = Worse(status, Report(c, added));
  if (!added.DidSomething()) return status;
  return SaveAndReport(c, status);
}

int RemoveCommand(Context& c, const std::string& archive, const std::vector<std::string>& patterns) {
  if (const int failed = LoadForWriting(c, archive)) return failed;
  int status = ReadMissionToRewrite(c);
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
  int status = ReadMissionToRewrite(c);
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
  int status = ReadMissionToRewrite(c);
  status = Worse(status,
                 Report(c, SortEntries(c.State, by == "type" ? SortKey::Type : SortKey::Name)));
  return SaveAndReport(c, status);
}

}  // namespace zaltro::cli
