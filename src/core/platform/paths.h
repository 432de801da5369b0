// Small routines that take paths and text lines apart and put them together. They work
// on bytes, search case-sensitively and never fail. The separator is the native "/";
// the rules are those the program has always used with DOS paths.
#pragma once

#include <string>
#include <string_view>

namespace zaltro {

inline constexpr char PathSeparator = '/';

// dir + name when dir ends with the separator, otherwise dir + "/" + name ("" gives "/name").
std::string JoinPath(const std::string& dir, const std::string& name);
// Up to and including the last separator; "" when there is none.
std::string PathOnly(const std::string& path);
// PathOnly without its final separator, which the root "/" keeps; "" when there is none.
std::string FolderOnly(const std::string& path);
// After the last separator; the whole path when there is none.
std::string FileNameOnly(const std::string& path);
// Before the last "." anywhere in the text (a dot in a folder name counts); whole text without one.
std::string BeforeLastDot(const std::string& text);
// Up to three characters after the first "."; the first three characters when there is no ".".
std::string GetExtension(const std::string& name);
// Every tab becomes one space, in place.
void TabsToSpaces(std::string& text);
// TabsToSpaces on text itself, then the text before the first space.
std::string FirstWord(std::string& text);
// Without the spaces at either end (tabs and other blanks stay); "" when all are spaces.
std::string TrimSpaces(const std::string& text);
// The path without the extension of its file name: a dot in a folder name does not count
// ("/my.dir/README" stays "/my.dir/README"), so the result names a file in the same folder.
std::string BeforeLastDotInFileName(const std::string& path);
// Where a file's backup goes, beside it: BeforeLastDotInFileName(path) + ".BAK".
std::string BackupPath(const std::string& path);

// Whether folder lists at least one file (a regular file, or a link to one); a folder
// that cannot be read holds none. The one test of whether a remembered folder is where
// the Open and Save As dialogs start.
bool HoldsAFile(const std::string& folder);
// Where the Open or Save As dialog starts: beside the open archive (hogPath, when it is a
// file on disk), else in remembered (OpenPath or SavePath) when it holds a file, else ""
// for the current folder.
std::string DialogStartFolder(const std::string& hogPath, const std::string& remembered);

// ASCII letter case folding, for the comparisons the program makes without regard to case.
// Inline: the name lookup compares every listed name with every added one.
inline char ToLowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string ToLowerAscii(std::string text);
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  return true;
}

}  // namespace zaltro
