// Makes this copy of the program the opener of ".hog" files, the freedesktop.org way:
// a MIME package for application/x-descent-hog, a desktop file whose Exec line starts
// this program, and the default application in mimeapps.list. It runs silently at every
// start and writes only when the desktop file's Exec line is missing or names another
// program (the program was moved, or never registered).
#pragma once

#include <string>

#include "shell/xdg_dirs.h"

namespace zaltro {

inline constexpr const char* HogMimeType = "application/x-descent-hog";
inline constexpr const char* DesktopFileName = "zaltro.desktop";
inline constexpr const char* MimePackageFileName = "zaltro-hog.xml";

// The texts of the two files; the installer puts the same texts in place.
std::string MimePackageXml();
// execValue is the Exec line's value, e.g. ExecValue("/usr/bin").
std::string DesktopEntryText(const std::string& execValue);

// The Exec value that starts <programDir>/zaltro with the clicked file: the program path,
// quoted and escaped as the desktop-entry format wants whenever it holds a character
// that format reserves, followed by " %f".
std::string ExecValue(const std::string& programDir);

// Writes the whole text through path + ".new" (created afresh, never through a link) and
// renames it over path, so that a failed write never leaves half a file; makes the
// folder first. False when the file could not be written.
bool WriteWhole(const std::string& path, const std::string& text);

// Where the three files go, below DataHome() and ConfigHome().
std::string MimePackagePath();   // <data>/mime/packages/zaltro-hog.xml
std::string DesktopFilePath();   // <data>/applications/zaltro.desktop
std::string MimeAppsListPath();  // <config>/mimeapps.list

// The Exec value recorded in the installed desktop file, "" when there is none.
std::string RecordedExecValue();

// Registers when the recorded Exec value differs from ExecValue(programDir); true when
// it did. runTools: then run update-mime-database and update-desktop-database when they
// are on PATH (argument arrays, output discarded).
bool CheckHogAssociation(const std::string& programDir, bool runTools = true);
// Writes the three files (mimeapps.list keeps its other lines) and runs the tools.
// Failures are ignored: the next start tries again.
void RegisterHogAssociation(const std::string& programDir, bool runTools = true);

}  // namespace zaltro
