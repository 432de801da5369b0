// Where the running program lives, for the files that sit beside it.
#pragma once

#include <string>

namespace zaltro {

inline constexpr const char* ProgramVersion = "1.3";
// The companion library's file name, as it lies beside the program.
inline constexpr const char* CompanionLibraryName = "libzaltro.so";


// The folder of the running executable, without a trailing "/" (except for "/").
std::string ProgramDir();
// The executable's full path.
std::string ProgramPath();
// Where an installed program's companion library lies: <prefix>/lib/zaltro beside
// <prefix>/bin.
std::string InstalledLibraryDir(const std::string& programDir);
// True when the program in programDir runs from an installed layout: its companion library
// lies in InstalledLibraryDir, not beside it (as it does in a build folder).
bool IsInstalledProgram(const std::string& programDir);

}  // namespace zaltro
