#include "app/undo_history.h"

#include <cstring>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#include "app/hog_commands.h"

namespace zaltro {

namespace {

// Where an entry's data lies: the file and the place in it.
std::string PlaceKey(const HogEntry& e) {
  return e.Source + '\0' + std::to_string(e.DataOffset) + '\0' + std::to_string(e.Size);
}

// Where the first entry's data lies in an archive read from the start.
constexpr int64_t FirstDataOffset = HogSignatureSize + HogHeaderSize;

// Whether e stands as the archive's reader made it, its data at offset: in the archive,
// listed under its name up to the first NUL.
bool AsRead(const HogEntry& e, int64_t offset) {
  return e.Source == InsideHogMarker && e.DataOffset == offset &&
         e.Listed.size() == ::strnlen(e.Name.data(), HogNameSize) &&
         std::memcmp(e.Listed.data(), e.Name.data(), e.Listed.size()) == 0;
}

int64_t NextDataOffset(int64_t offset, int32_t size) {
  return offset + static_cast<int64_t>(size) + HogHeaderSize;
}

}  // namespace

TableState TakeTableState(const AppState& state) {
  return {state.Entries, state.SourceStamps, state.Mission};
}

void PutTableState(AppState& state, const TableState& table) {
  state.Entries = table.Entries;
  state.SourceStamps = table.SourceStamps;
  state.Mission = table.Mission;
}

UndoHistory::Step UndoHistory::MakeStep(const AppState& state) {
  Step step;
  step.Table.SourceStamps = state.SourceStamps;
  step.Table.Mission = state.Mission;
  step.Read.reserve(state.Entries.size());
  int64_t offset = FirstDataOffset;
  step.Packed = true;
  for (const HogEntry& e : state.Entries) {
    if (!AsRead(e, offset)) {
      step.Packed = false;
      break;
    }
    step.Read.push_back({e.Name, e.Size});
    offset = NextDataOffset(offset, e.Size);
  }
  if (!step.Packed) {
    step.Read = {};
    step.Table.Entries = state.Entries;
  }
  return step;
}

bool UndoHistory::Same(const AppState& state, const Step& step) {
  if (state.SourceStamps != step.Table.SourceStamps || !(state.Mission == step.Table.Mission))
    return false;
  if (!step.Packed) return state.Entries == step.Table.Entries;
  if (state.Entries.size() != step.Read.size()) return false;
  int64_t offset = FirstDataOffset;
  for (size_t i = 0; i < step.Read.size(); ++i) {
    const HogEntry& e = state.Entries[i];
    if (e.Name != step.Read[i].Name || e.Size != step.Read[i].Size || !AsRead(e, offset))
      return false;
    offset = NextDataOffset(offset, e.Size);
  }
  return true;
}

void UndoHistory::FillEntries(const Step& step, std::vector<HogEntry>& entries) {
  entries.resize(step.Read.size());
  int64_t offset = FirstDataOffset;
  for (size_t i = 0; i < entries.size(); ++i) {
    HogEntry& e = entries[i];
    e.Name = step.Read[i].Name;
    e.Size = step.Read[i].Size;
    e.DataOffset = offset;
    e.Source = InsideHogMarker;
    e.Listed.assign(e.Name.data(), ::strnlen(e.Name.data(), HogNameSize));
    offset = NextDataOffset(offset, e.Size);
  }
}

void UndoHistory::Unpack(Step& step) {
  if (!step.Packed) return;
  FillEntries(step, step.Table.Entries);
  step.Read = {};
  step.Packed = false;
}

void UndoHistory::Reset(const AppState& state) {
  Reset(state, [] {});
}

void UndoHistory::Reset(const AppState& state, const std::function<void()>& meanwhile) {
  steps_.clear();
  origins_.clear();
  Step step;
  std::exception_ptr failed;
  {
    std::jthread maker;
    if (state.Entries.size() >= StepThreadFrom) {
      try {
        maker = std::jthread([&] {
          try {
            step = MakeStep(state);
          } catch (...) {
            failed = std::current_exception();
          }
        });
      } catch (const std::system_error&) {
        // No thread to be had: the step is made below, after meanwhile.
      }
    }
    if (!maker.joinable()) step = MakeStep(state);
    meanwhile();
  }  // the step is made
  if (failed) std::rethrow_exception(failed);
  steps_.push_back(std::move(step));
  current_ = 0;
  saved_ = state.HogChanged ? NoSavedPoint : 0;
  lostAtSave_ = false;
}

bool UndoHistory::Record(const AppState& state) {
  if (steps_.empty()) {
    Reset(state);
    return false;
  }
  if (Same(state, steps_[current_])) return false;
  // A new change after undoing drops the steps that were undone.
  steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(current_) + 1, steps_.end());
  if (saved_ != NoSavedPoint && saved_ > current_) saved_ = NoSavedPoint;
  steps_.push_back(MakeStep(state));
  ++current_;
  Trim();
  return true;
}

void UndoHistory::Trim() {
  auto entries = [this] {
    size_t n = 0;
    for (const Step& s : steps_) n += s.EntryCount();
    return n;
  };
  while (steps_.size() > 1 && current_ > 0 && (steps_.size() > MaxSteps + 1 || entries() > EntryBudget)) {
    steps_.erase(steps_.begin());
    --current_;
    if (saved_ != NoSavedPoint) saved_ = saved_ == 0 ? NoSavedPoint : saved_ - 1;
  }
}

void UndoHistory::Saved(const AppState& state) {
  if (steps_.empty()) {
    Reset(state);
    return;
  }
  // The steps are carried over entry by entry.
  for (Step& step : steps_) Unpack(step);
  const TableState& written = steps_[current_].Table;
  const std::vector<HogEntry>& readBack = state.Entries;
  // The file read back must be the table that was written, entry for entry.
  bool same = written.Entries.size() == readBack.size();
  for (size_t i = 0; same && i < written.Entries.size(); ++i) {
    const HogEntry& a = written.Entries[i];
    const HogEntry& b = readBack[i];
    same = a.Size == b.Size && UnpaddedName(a) == UnpaddedName(b) &&
           b.Source == InsideHogMarker;
  }
  if (!same) {
    Reset(state);
    return;
  }
  std::map<std::string, int64_t> newPlace;  // old place in the archive -> place in the new file
  std::map<std::string, Origin> newOrigins;
  for (size_t i = 0; i < written.Entries.size(); ++i) {
    const HogEntry& e = written.Entries[i];
    if (e.Source == InsideHogMarker) {
      newPlace.emplace(PlaceKey(e), readBack[i].DataOffset);
    } else {
      // Written from an added file: a step that lost the new archive's copy of it can take
      // it from that file again.
      Origin origin{e, {}};
      if (const auto stamp = written.SourceStamps.find(e.Source); stamp != written.SourceStamps.end())
        origin.Stamp = stamp->second;
      newOrigins.emplace(PlaceKey(readBack[i]), std::move(origin));
    }
  }
  for (auto& [key, origin] : origins_) {
    HogEntry place;
    place.Source = InsideHogMarker;
    const auto it = newPlace.find(key);
    if (it == newPlace.end()) continue;
    // The same data at its place in the new file.
    const size_t sizeAt = key.rfind('\0');
    place.DataOffset = it->second;
    place.Size = static_cast<int32_t>(std::stoll(key.substr(sizeAt + 1)));
    newOrigins.emplace(PlaceKey(place), std::move(origin));
  }

  // Each step's entries move to their places in the new file; an entry of the old archive
  // that the new one does not hold makes its step one that cannot come back.
  std::vector<bool> servable(steps_.size(), true);
  for (size_t k = 0; k < steps_.size(); ++k) {
    if (k == current_) continue;
    for (HogEntry& e : steps_[k].Table.Entries) {
      // An added file still holds its data (a save checks its stamp): it stays the source.
      if (e.Source != InsideHogMarker) continue;
      const std::string key = PlaceKey(e);
      if (const auto it = newPlace.find(key); it != newPlace.end()) {
        e.DataOffset = it->second;
      } else if (const auto origin = origins_.find(key); origin != origins_.end()) {
        e.Source = origin->second.Entry.Source;
        e.DataOffset = origin->second.Entry.DataOffset;
        if (origin->second.Stamp.Valid) steps_[k].Table.SourceStamps[e.Source] = origin->second.Stamp;
      } else {
        servable[k] = false;
      }
    }
  }
  steps_[current_] = MakeStep(state);
  origins_ = std::move(newOrigins);

  size_t first = 0, last = steps_.size();
  for (size_t k = 0; k < current_; ++k)
    if (!servable[k]) first = k + 1;
  for (size_t k = current_ + 1; k < steps_.size(); ++k)
    if (!servable[k]) {
      last = k;
      break;
    }
  steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(last), steps_.end());
  steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(first));
  current_ -= first;
  saved_ = current_;
  if (first > 0) lostAtSave_ = true;
}

bool UndoHistory::Undo(AppState& state) {
  if (!CanUndo()) return false;
  --current_;
  Put(state);
  return true;
}

bool UndoHistory::Redo(AppState& state) {
  if (!CanRedo()) return false;
  ++current_;
  Put(state);
  return true;
}

void UndoHistory::Put(AppState& state) const {
  const Step& step = steps_[current_];
  if (step.Packed) {
    FillEntries(step, state.Entries);
    state.SourceStamps = step.Table.SourceStamps;
    state.Mission = step.Table.Mission;
  } else {
    PutTableState(state, step.Table);
  }
  state.HogChanged = current_ != saved_;
}

}  // namespace zaltro
