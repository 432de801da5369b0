// The entry commands on several selected entries at once: extract into a folder, delete,
// export the TXB entries as text into a folder. With one entry (or none) selected each
// is the single-entry command of its button, unchanged. Each entry goes through the same
// code as one entry alone (ExtractEntryTo, ExportEntryToTxt).
#pragma once

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/ui.h"

namespace zaltro {

// What the buttons run: the single-entry command for one selected row (or none), the
// command below for several.
bool ExtractSelected(AppState& state, Ui& ui);
bool DeleteSelected(AppState& state, Ui& ui);
bool ExportSelectedToTxt(AppState& state, Ui& ui);

// Asks for a folder once, then writes each entry under its own name there. A name that
// cannot be a file of that folder (safe_names.h), or under which the folder holds a link,
// a folder or another special file, is passed over and named in one message at the end.
// An existing file is replaced only after the overwrite question (Yes, Yes to all, No, No
// to all, Cancel). Cancel, or a failure, stops: the files written before stay, the one
// being written is removed. True when every entry was written.
bool ExtractEntriesToChosenFolder(AppState& state, Ui& ui, const std::vector<int>& indexes);

// Asks once ("Delete N files?") and removes them all.
bool DeleteEntries(AppState& state, Ui& ui, const std::vector<int>& indexes);

// Asks for a folder once, then decodes each TXB entry into "<name>.txt" there, with the
// rules and questions of ExtractEntriesToChosenFolder. Entries without the TXB extension are passed
// over and named at the end.
bool ExportEntriesToTxt(AppState& state, Ui& ui, const std::vector<int>& indexes);

// Asks for several files at once and adds each as "&Add File" adds one (or lets it supply
// the data of the entry of its name); folders are passed over. Cancelled in the progress
// window, the table is put back as it was. True when the table changed.
bool AddSeveralFiles(AppState& state, Ui& ui);
// The adding of AddSeveralFiles for paths (files dropped on the list, several chosen at once).
bool AddPaths(AppState& state, Ui& ui, const std::vector<std::string>& paths);

// Lbl_FileSize for several selected entries: their sizes together.
std::string SelectionSizeText(const AppState& state, const std::vector<int>& indexes);

// Where the folder question starts: the archive's folder, or the current one for an
// archive that has none yet.
std::string FolderQuestionStart(const AppState& state);

}  // namespace zaltro
