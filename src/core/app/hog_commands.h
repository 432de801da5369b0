// The commands on the archive table that show messages and ask questions: opening and
// reading an archive, adding files, and the refusal of a changed archive. They are the
// reader and the table operations of archive/hog.h, with the messages the editor shows.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/ui.h"
#include "archive/entry_view.h"
#include "archive/hog.h"

namespace zaltro {

// Opens path read-only (never creates it). On failure shows
// "<description>, <errno> In OpenHog sub" (title "Problem", OK) and returns a handle that
// is not open; the caller abandons its command.
FileHandle OpenHog(Ui& ui, const std::string& path);

// Rebuilds Entries from the headers of the open archive file (signature already checked)
// and records its FileStamp in HogStamp, its digest and its damage. A damaged tail (a
// header cut short, a negative size) ends the table there with one message naming the
// last entry read whole; an entry whose data runs past the end is listed and reported. Does not touch
// HogPath or HogChanged and does not call TableChanged. Returns false when the file was
// damaged (the entries before the damage are kept).
bool LoadEntries(AppState& state, Ui& ui, const FileHandle& file, const std::string& path);

// Open sequence: path made absolute, its folder made current, file opened, signature
// checked ("Not a valid Descent HOG file", title "Error", table untouched on failure),
// table read, HogPath set, HogChanged false, TableChanged. True when the archive loaded.
bool LoadHog(AppState& state, Ui& ui, const std::string& path);

// An empty, untitled archive (what New leaves): no entries, HogPath "Untitled.Hog", no
// stamp, HogChanged false. Mission state is not touched.
void ClearHog(AppState& state);

// Whether the file at path can become an entry's data: false after a message. stamp: what
// the file is now, or, when the caller gives it Valid, what the caller found it to be just
// before (so that the file is not asked twice).
bool Addable(Ui& ui, const std::string& path, FileStamp& stamp);

// Adds the outside file at path as an entry named name, or, when an entry of that listed
// name exists (case ignored), lets the file supply that entry's data (name and place
// stay). Size is the file's current length. Sets HogChanged and calls TableChanged.
// Returns the entry's index, or -1 after a message when the file cannot be used (it
// cannot be read, or it is larger than an entry can be).
int AddOrReplaceEntry(AppState& state, Ui& ui, const std::string& name, const std::string& path);

// AddOrReplaceEntry for each name and path (names[i] for paths[i]) in turn, the names found
// through an index of the added names letter case folded, so that adding N files costs N
// lookups instead of N times the table. Returns each file's entry index, -1 where it could
// not be used. looked, when given, holds what the caller found each file to be just before
// (StampOf its stat; not Valid where it did not look): those files are not asked again.
// repeats, when given, receives (file, the file before it of that name) for each file
// whose name an earlier file has, letter case ignored, in the order given.
std::vector<int> AddOrReplaceEntries(AppState& state, Ui& ui, const std::vector<std::string>& names,
                                     const std::vector<std::string>& paths,
                                     const std::vector<FileStamp>* looked = nullptr,
                                     std::vector<std::pair<size_t, size_t>>* repeats = nullptr);

// For every command that copies entry data out of the archive: when HogPath changed on
// disk since it was read, shows why nothing can be copied (title "Error", exclamation)
// and returns true; the caller then stops. Table and HogChanged are left as they are.
bool RefuseIfHogChanged(const AppState& state, Ui& ui);

// Opens the file that holds entry's data: the archive, or the entry's outside file. Not
// open after OpenHog's message.
FileHandle OpenEntrySource(const AppState& state, Ui& ui, const HogEntry& entry);

// Opens entry index's data for data (the viewer's reading): false after a message when
// the archive changed on disk or the source cannot be opened, or without one for no such entry.
bool OpenEntryData(EntryData& data, AppState& state, Ui& ui, int index);

}  // namespace zaltro
