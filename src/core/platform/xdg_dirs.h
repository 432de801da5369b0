// The per-user folders of the freedesktop.org base directories.
#pragma once

#include <string>
#include <vector>

namespace zaltro {

// $XDG_DATA_HOME (~/.local/share) and $XDG_CONFIG_HOME (~/.config); a relative or empty
// variable counts as unset.
std::string DataHome();
std::string ConfigHome();

// The system-wide data folders, $XDG_DATA_DIRS in its order (/usr/local/share:/usr/share
// when unset or empty), each without a trailing "/"; relative entries are skipped.
std::vector<std::string> DataDirs();

// $XDG_CURRENT_DESKTOP's names in lower case ("GNOME:Ubuntu" gives gnome, ubuntu).
std::vector<std::string> CurrentDesktops();

}  // namespace zaltro
