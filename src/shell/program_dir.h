// Where the running program lives, for the files that sit beside it.
#pragma once

#include <string>

namespace zaltro {

// The folder of the running executable, without a trailing "/" (except for "/").
std::string ProgramDir();
// The executable's full path.
std::string ProgramPath();

}  // namespace zaltro
