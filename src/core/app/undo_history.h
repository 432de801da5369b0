// Undo and redo of the table's changes since the archive was opened or made new: every
// command that changes the entries (add, replace, delete, rename, sort, import) or the
// mission (the mission editor's Okay) leaves one step. Undoing back to the point of the
// last save clears the changed flag; a save keeps the history and marks its point.
//
// A step holds the whole table as it was (names, sizes, where the data lies), not the data:
// entry data stays in the archive and the added files until a save. A save replaces the
// archive, so the steps' archive entries are carried over to their places in the new file;
// a step that needs archive data the new file does not hold (an entry deleted before the
// save) cannot come back: it is dropped with every step beyond it. Entries whose data lies
// in an added file keep that file as their source, and one that a save wrote from an
// added file goes back to it when a later save dropped it from the archive.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/app_state.h"

namespace zaltro {

// What undo puts back: the table and the mission, never the archive's file facts.
struct TableState {
  std::vector<HogEntry> Entries;
  SourceStampMap SourceStamps;
  MissionDocument Mission;

  bool operator==(const TableState&) const = default;
};

TableState TakeTableState(const AppState& state);
void PutTableState(AppState& state, const TableState& table);

// What Undo says when a save dropped the steps before it.
inline constexpr const char* UndoLostAtSaveText =
    "Nothing more to undo: the last save wrote the Hog without the data of entries deleted "
    "before it, so the changes before that save cannot be undone";

class UndoHistory {
 public:
  // At most this many steps are kept, and at most EntryBudget entries in all of them
  // together (100,000 entries cost about 10 MB a step); the oldest go first.
  static constexpr size_t MaxSteps = 100;
  static constexpr size_t EntryBudget = 4'000'000;
  // From this many entries a step made beside other work (Reset's meanwhile) is made on a
  // thread of its own; below it, making the step takes less than starting one.
  static constexpr size_t StepThreadFrom = 20'000;

  // A table read from a file or made new: no steps; its state is the saved one.
  void Reset(const AppState& state);
  // The same, with meanwhile run on this thread while the step of a large table is made
  // on another (an open of 300,000 entries lays out its list in that time). meanwhile may
  // read the table, never change it.
  void Reset(const AppState& state, const std::function<void()>& meanwhile);
  // After a command: a step when the table differs from the last one. True when recorded.
  bool Record(const AppState& state);
  // After a save that wrote the table at the present step to state.HogPath and read it
  // back (state now holds the new file's places): the steps are carried over and this one
  // is the saved point. A table read back that is not the one written starts anew.
  void Saved(const AppState& state);

  bool CanUndo() const { return current_ > 0; }
  bool CanRedo() const { return current_ + 1 < steps_.size(); }
  // Puts the step before (after) the present one into state; HogChanged is false exactly
  // at the saved point. False when there is none.
  bool Undo(AppState& state);
  bool Redo(AppState& state);

  size_t Steps() const { return steps_.size(); }
  // Whether a save since the last Reset dropped steps before it (their entries' data is in
  // no file any more): why an undo at the first step left does nothing.
  bool StepsLostAtSave() const { return lostAtSave_; }

 private:
  // A step: the table, or, where the table stands exactly as the archive's reader made
  // it (every entry in the archive, in place from the start, listed under its name up to
  // the first NUL), only each entry's name bytes and size (Read; Table.Entries empty).
  // The step an open leaves is such a table: 20 bytes an entry instead of a copy of
  // each entry, which at 300,000 entries was a sixth of the open.
  struct ReadHeader {
    std::array<char, HogNameSize> Name;
    int32_t Size;
  };
  struct Step {
    TableState Table;
    std::vector<ReadHeader> Read;
    bool Packed = false;
    size_t EntryCount() const { return Packed ? Read.size() : Table.Entries.size(); }
  };
  static Step MakeStep(const AppState& state);
  static bool Same(const AppState& state, const Step& step);
  static void FillEntries(const Step& step, std::vector<HogEntry>& entries);
  static void Unpack(Step& step);
  void Put(AppState& state) const;
  void Trim();

  // Entries the last save wrote from added files, by their place in the archive: a step
  // that needs one after the next save replaced that archive takes it from its file again.
  struct Origin {
    HogEntry Entry;
    FileStamp Stamp;
  };
  std::map<std::string, Origin> origins_;
  std::vector<Step> steps_;
  size_t current_ = 0;
  static constexpr size_t NoSavedPoint = static_cast<size_t>(-1);
  size_t saved_ = NoSavedPoint;
  bool lostAtSave_ = false;
};

}  // namespace zaltro
