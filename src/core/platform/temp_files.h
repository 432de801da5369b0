// Scratch files: "~ZLT" + four hexadecimal digits + ".TMP" in the temporary folder. An
// imported text keeps its encoded data in one until the archive is written, so they live
// until the program ends; each is recorded in the list of the files this process made and
// removed at exit.
#pragma once

#include <string>
#include <system_error>
#include <vector>

namespace zaltro {

inline constexpr const char* TempPrefix = "ZLT";

// The scratch files this process created.
using TempFileList = std::vector<std::string>;

// $TMPDIR when it is set and not empty, otherwise "/tmp".
std::string TempDirectory();

// Creates a new, empty scratch file (exclusively, mode 0600: a name that is taken, even by a
// link, is never reused), records it in created and returns its full path; "" with error
// set when no file can be created.
std::string CreateTempFile(TempFileList& created, std::error_code& error);
// The same, trying the names from number first (0 .. 0xFFFF) on instead of from a random one.
std::string CreateTempFile(TempFileList& created, unsigned first, std::error_code& error);

// Removes one scratch file this process made and forgets it. A file that is gone already
// is not an error.
void RemoveTempFile(TempFileList& created, const std::string& path);

// At exit: removes every scratch file this process made, and nothing else. The folder is
// shared with other programs and with other running copies of this one, whose imported
// entries live in their own scratch files until they save.
void DeleteTempFiles(TempFileList& created);

}  // namespace zaltro
