// Makes this copy of the program the opener of ".hog" files, the freedesktop.org way:
// a MIME package for application/x-descent-hog, a desktop file whose Exec line starts
// this program, and the default application in mimeapps.list. It runs silently at every
// start and defers to what is already there: an installed package has registered the
// program for every user (its desktop file in $XDG_DATA_DIRS), so then it writes nothing;
// otherwise it writes the user's two files when they are missing or differ from what this
// version writes, and makes itself the default only while the user has none for the type.
#pragma once

#include <string>

#include "platform/xdg_dirs.h"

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

// Makes the folder, then puts the whole text in place of path with ReplaceFile (file_io.h):
// a failed write never leaves half a file, and a link is never written through. A new
// file gets mode 0644 less the umask. False when the file could not be written.
bool WriteWhole(const std::string& path, const std::string& text);

// Where the three files go, below DataHome() and ConfigHome().
std::string MimePackagePath();   // <data>/mime/packages/zaltro-hog.xml
std::string DesktopFilePath();   // <data>/applications/zaltro.desktop
std::string MimeAppsListPath();  // <config>/mimeapps.list

// The Exec value in the [Desktop Entry] group of a desktop file, "" when there is none.
std::string ExecValueIn(const std::string& desktopFile);
// The Exec value recorded in the user's desktop file, "" when there is none.
std::string RecordedExecValue();

// A system-wide zaltro.desktop (below a folder of $XDG_DATA_DIRS other than the user's
// own) whose Exec line starts <programDir>/zaltro, directly, through another name of the
// same file, or as a bare "zaltro" that PATH finds there; "" when there is none.
std::string SystemDesktopFileFor(const std::string& programDir);

// The user's own choice for mimeType, from the user's mimeapps.list files in the order
// desktops read them (the desktop's own list first): the [Default Applications] value, or
// "-" when the user removed zaltro.desktop from the type ([Removed Associations]); ""
// when the user has made no choice.
std::string UserChoiceFor(const std::string& mimeType);

// Registers, as the header says: nothing when an installed package has registered the
// program, otherwise RegisterHogAssociation. True when it wrote (or tried to write) anything.
bool CheckHogAssociation(const std::string& programDir, bool runTools = true);
// Writes the user's MIME package and desktop file where they are missing or differ from
// this version's, makes zaltro.desktop the default where the user has made no choice
// (mimeapps.list keeps its other lines) and, with runTools, runs update-mime-database and
// update-desktop-database when they are on PATH (argument arrays, output discarded), each
// only after its own file was written. Failures are ignored: the next start tries again.
// True when it wrote (or tried to write) anything.
bool RegisterHogAssociation(const std::string& programDir, bool runTools = true);

}  // namespace zaltro
