// What the file window's lists show, kept apart from the window so that the rules can be
// tested without a display: the files of a folder that match a pattern, the folder's
// parent chain and subfolders, and the text of a message when a volume cannot be read.
// Names are raw bytes.
#pragma once

#include <string>
#include <system_error>
#include <vector>

namespace zaltro {

// A file pattern as DOS users type it, compared without regard to ASCII letter case
// (the data comes from DOS, where BRIEF.TXB matches *.txb): "*" matches any run of
// characters, "?" exactly one, and a pattern ending in ".*" also matches a name without
// any dot ("*.*" matches every name, "LEVEL.*" matches LEVEL). Several patterns may be
// given separated by ";"; an empty pattern matches nothing.
bool MatchesFilePattern(const std::string& name, const std::string& pattern);

// True when a typed name holds "*" or "?", which makes it a pattern rather than a name.
bool IsFilePattern(const std::string& name);

struct FolderListing {
  std::vector<std::string> Files;    // plain files (links to files count), by name
  std::vector<std::string> Folders;  // subfolders (links to folders count), by name
  std::error_code Error;             // set when the folder itself could not be read
};

// The entries of a folder, sorted without regard to ASCII case (ties by bytes). Names
// beginning with "." are hidden files on this system and are left out. An entry that
// vanishes or cannot be examined while the folder is read is skipped.
FolderListing ListFolder(const std::string& folder);

// The files among names that match pattern, in their given order.
std::vector<std::string> FilterFiles(const std::vector<std::string>& names,
                                     const std::string& pattern);

// The folders from "/" down to folder itself: "/home/al" gives "/", "/home", "/home/al".
// A trailing "/" and repeated separators are ignored. A relative folder gives its own
// components only.
std::vector<std::string> ParentChain(const std::string& folder);

// The last component of a folder path ("/" for the root), as a directory list shows it.
std::string FolderLabel(const std::string& folder);

struct DriveErrorText {
  std::string Text;
  int Flags = 0;  // mb:: icon flags
};

// "Error #" + number + ", " + description; when the device is missing or not ready the
// line "Check to make sure there is a disk in the drive" follows and the icon is the
// exclamation mark, otherwise the stop sign.
DriveErrorText DriveErrorMessage(const std::error_code& error);

}  // namespace zaltro
