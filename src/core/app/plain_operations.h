// The archive's operations as plain functions: every input is an argument and the result
// is an Outcome, so that the editor's commands (which ask first) and zaltro-cli (which is
// told on its command line) run the same code, and neither decides what happened by what
// was shown. The files and the writer underneath still report their own failures through
// the Ui in the editor's words; an operation never asks a question.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/ui.h"
#include "archive/archive_writer.h"

namespace zaltro {

// What an operation did: all of it; all it could, with one text per thing that went wrong;
// or nothing, for a reason.
struct Outcome {
  enum class Kind { Done, Problems, Refused };
  Kind Result = Kind::Done;
  std::vector<std::string> Problems;  // Problems: one text each (shown or not by the caller)
  std::string Reason;                 // Refused: why nothing was done

  static Outcome Refusal(std::string reason);
  // Marks the outcome done with problems (a refusal stays a refusal).
  void AddProblem(std::string text);
  // A problem that was said already, through the Ui: it counts, with no second text.
  void AddSaidProblem();
  // Takes the other's result in: its problems are added, a refusal counts as a problem.
  void Take(const Outcome& other);
  bool IsDone() const { return Result == Kind::Done; }
  bool IsRefused() const { return Result == Kind::Refused; }
  // Done, with or without problems: the operation changed what it was asked to.
  bool DidSomething() const { return Result != Kind::Refused; }
};

// Adds the file at path as the entry name, or lets it supply the data of the entry of that
// name (letter case ignored). Refused when the file cannot be used (said through ui).
Outcome AddFileAs(AppState& state, Ui& ui, const std::string& name, const std::string& path);

// Adds each file under its own file name. Two files of one name make one entry with the
// later file's data: a problem, since the earlier file is then not stored. refused, when
// given, receives how many files could not be used at all. names, when given, are the
// entry names to use instead (one per path). The names are found through an index, so
// adding N files costs N look-ups. looked, when given, holds what the caller found each
// file to be just before (see AddOrReplaceEntries).
Outcome AddFiles(AppState& state, Ui& ui, const std::vector<std::string>& paths,
                 int* refused = nullptr, const std::vector<std::string>* names = nullptr,
                 const std::vector<FileStamp>* looked = nullptr);

// What an add of files (pathOf(i) names file i) did: each repeat (file, the file before it
// of that name) as AddOrReplaceEntries gives them, and indexes, each file's entry (-1:
// not added). refused as for AddFiles.
Outcome AddedOutcome(const std::function<std::string(size_t)>& pathOf,
                     const std::vector<std::pair<size_t, size_t>>& repeats, const std::vector<int>& indexes,
                     int* refused);

// Removes the entries at these indexes (each once, whatever the order given).
Outcome RemoveEntries(AppState& state, std::vector<int> indexes);

// Gives entry index the name newName (cut to 13 bytes; listed as given). Refused for an
// empty name; done with a problem when another entry already has that name.
Outcome RenameEntry(AppState& state, int index, const std::string& newName);

enum class SortKey { Name, Type };
Outcome SortEntries(AppState& state, SortKey key);

// Writes the entries at these indexes into folder under their listed names, each name
// checked first (safe_names.h); replace: files that exist are replaced. Each entry not
// written is a problem. each, when given, is told of every entry in turn: its index, the
// file written ("" when it was not written whole), how many entries are done.
using ExtractStepDone = std::function<void(int index, const std::string& file, size_t done)>;
Outcome ExtractEntriesToFolder(AppState& state, Ui& ui, const std::vector<int>& indexes,
                       const std::string& folder, bool replace,
                       const ExtractStepDone& each = {});

// The two text operations live with the editor's TXB commands (text_commands.cpp), whose
// scratch-file steps they share.
// Decodes entry index into the text file output (created or replaced).
Outcome ExportEntryText(AppState& state, Ui& ui, int index, const std::string& output);

// Encodes the text file input and adds it as the entry entryName, or lets it supply the
// data of the entry of that name.
Outcome ImportEntryText(AppState& state, Ui& ui, const std::string& input,
                        const std::string& entryName);

// Converts the file input into output: TXB to text when toText, else text to TXB. The
// archive is not touched; a file it still reads from is not replaced.
Outcome ConvertFile(AppState& state, Ui& ui, bool toText, const std::string& input,
                    const std::string& output);

// Saves the archive over itself (SaveHog): an entry left out, or a mission file that could
// not be rewritten, is a problem; a save that did not happen is a refusal.
Outcome SaveArchive(AppState& state, Ui& ui, bool overDamage);

// Writes the table as a new archive at target, replacing a file there (kept as its backup)
// only when replace is true. The mission file beside it is written as a save writes it.
// feed, when given, holds the entries instead (SaveArchiveFileTo); leftOut then receives
// the ones it left out.
Outcome SaveArchiveAs(AppState& state, Ui& ui, const std::string& target, bool replace,
                      const ArchiveFormat* format = nullptr, EntryFeed* feed = nullptr,
                      std::vector<std::size_t>* leftOut = nullptr);

// Shell-style pattern ("*", "?", "[...]") against a listed name, letter case ignored as
// the game ignores it. A pattern without wildcards matches the whole name.
bool NameMatches(const std::string& pattern, const std::string& name);

// The indexes of the entries that the patterns match, in archive order, each once. Each
// pattern that matches nothing is a problem naming it.
Outcome MatchEntries(const AppState& state, const std::vector<std::string>& patterns,
                     std::vector<int>& indexes);

}  // namespace zaltro
