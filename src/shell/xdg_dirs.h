// The per-user folders of the freedesktop.org base directories.
#pragma once

#include <string>

namespace zaltro {

// $XDG_DATA_HOME (~/.local/share) and $XDG_CONFIG_HOME (~/.config); a relative or empty
// variable counts as unset.
std::string DataHome();
std::string ConfigHome();

}  // namespace zaltro
