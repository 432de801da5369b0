// The "Edit Contents" commands of the main window: add, extract, delete, rename and sort.
// They change the table in memory only; nothing reaches the archive file before a save.
#pragma once

#include <string>

#include "platform/file_io.h"
#include "app/app_state.h"
#include "app/ui.h"

namespace zaltro {

// Btn_Add_Click: asks for a file (own file window, "*.*") and adds it, or lets it supply
// the data of the entry of that name. True when the table changed.
bool AddFile(AppState& state, Ui& ui);

// Btn_Extract_Click: writes the selected entry's data to a file the user names, asking
// before an existing file is replaced. True when the file was written.
bool ExtractFile(AppState& state, Ui& ui);

// Btn_Remove_Click: removes the selected entry after asking. True when removed.
bool DeleteFile(AppState& state, Ui& ui);

// Btn_Rename_Click: gives the selected entry the name the user types. True when renamed.
bool RenameFile(AppState& state, Ui& ui);

// btn_sort_Click: asks how (by type / by name / cancel) and sorts. True when sorted.
bool SortFiles(AppState& state, Ui& ui);

// Ascending and stable on the 13 Name bytes compared as unsigned bytes.
void SortByName(AppState& state);
// SortByName, then stable on GetExtension of the 13-byte Name field.
void SortByType(AppState& state);

// The file creation of every extraction, for the editor and zaltro-cli alike: creates (or
// replaces) target, never through a link, and copies entry index into it. Checks first
// that the archive is still the file the table was read from. Shows its messages; true
// when the whole entry was written. Asks nothing: overwrite questions are the caller's.
bool ExtractEntryTo(AppState& state, Ui& ui, int index, const std::string& target);

// The file writing of an extraction, once the checks are made: entry's data from the open
// source into target, which appears only once it is complete (fresh: made from fresh's
// files, under a name that must be free; otherwise replacing what is there, never through
// a link), small entries through cache when given. Shows its messages; true when the whole
// entry was written. taken, when given with fresh: set, and false answered without a
// message, when something stands under target.
bool WriteEntryFile(Ui& ui, const HogEntry& entry, const FileHandle& source,
                    const std::string& target, UnnamedFiles* fresh, ReadCache* cache,
                    bool* taken = nullptr);

}  // namespace zaltro
