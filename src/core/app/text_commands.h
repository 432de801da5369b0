// The "TXB files" commands of the main window: an archive entry decoded to a text file, a
// text file encoded into the archive, and the two conversions between files on disk. The
// conversions themselves are the companion library's (platform/companion_binding.h), which
// must have passed its check before.
#pragma once

#include <cstdint>
#include <string>

#include "app/app_state.h"
#include "app/ui.h"

namespace zaltro {

// Btn_ExportTxt_Click: decodes the selected entry (from the archive, or from the file an
// imported or added entry's data lies in) into a text file the user chooses. True when the
// text file was written.
bool ExportToTxt(AppState& state, Ui& ui);

// The decoding of ExportToTxt without its questions: entry index into the text file
// output, which the caller has chosen. Shows its messages; true when the whole entry was
// converted.
bool ExportEntryToTxt(AppState& state, Ui& ui, int index, const std::string& output);

// Btn_ImportTxt_Click: encodes a text file the user chooses into a scratch file and adds it
// as the entry ImportedEntryName(path), or lets it supply the data of the entry of that name.
// True when the table changed.
bool ImportFromTxt(AppState& state, Ui& ui);

// Btn_TxbToTxt_Click and Btn_TxtToTxb_Click: a file on disk to another; the archive is not
// touched. True when the output was written.
bool ConvertTxbToTxt(AppState& state, Ui& ui);
bool ConvertTxtToTxb(AppState& state, Ui& ui);

// The question before the export of one entry whose name does not say TXB (the lower case
// of its GetExtension, which for a name without a dot is its first three characters, is
// not "txb"): "This file doesn't have a TXB extension" ... "Convert anyway?". True when
// there is nothing to ask or the answer is Yes.
bool ConfirmTxbExport(Ui& ui, const std::string& name);

// The entry an imported text becomes: the file's name without its extension, then ".txb",
// in the file name's own letter case ("/text/ENDING.TXT" gives "ENDING.txb").
std::string ImportedEntryName(const std::string& textPath);

// Where a text first holds a byte that TXB cannot carry (0x8F, 0x93 and 0xA7 encode to a
// line end, a CR and a NUL, which the game reads as something else).
struct UnencodableByte {
  unsigned char Byte = 0;
  int64_t Line = 0;    // from 1; CR LF, LF and a lone CR each end a line
  int64_t Column = 0;  // from 1, in bytes
};
// False when the file holds none of them (or cannot be read).
bool FindUnencodableByte(const std::string& textPath, UnencodableByte& found);
// The reason for the conversion's failure: "Line 3, column 7 holds the byte 0x93 ...".
std::string UnencodableByteText(const UnencodableByte& found);

// The dialog filters of the four commands.
inline constexpr const char* TextFilesFilter = "Text Files (*.txt)|*.TXT|All Files (*.*)|*.*";
inline constexpr const char* EncodedFilesFilter =
    "Encoded Files (*.txb)|*.TXB|All Files (*.*)|*.*";

// The start-up check: BindCompanionLibrary, then on failure the message "Cannot find " +
// CompanionLibraryName or CompanionLibraryName + " is too old" (no icon, "System Error").
bool CheckCompanionLibrary(Ui& ui);

}  // namespace zaltro
