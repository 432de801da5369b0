// The binding to the companion library, libzaltro.so, which does the TXB conversions. The
// editor and zaltro-cli both check it once at start and then call the conversions through
// the functions below; the library stays loaded for the rest of the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>


namespace zaltro {

enum class CompanionStatus {
  Ok,
  NotFound,         // no library in any folder looked in, or it would not load
  TooOld,           // GetDLLVersion below the lowest accepted version
  MissingFunction,  // one of the three functions is not in the library
};

inline constexpr int16_t LowestCompanionVersion = 256;

struct CompanionCheck {
  CompanionStatus Status = CompanionStatus::NotFound;
  std::string Path;     // the library file that was looked at ("" when none was found)
  int16_t Version = 0;  // what GetDLLVersion answered (when it was reached)
  std::string Detail;   // the loader's error or the missing function's name
};

// The folders looked in, in order: the executable's own folder, then ../lib/zaltro beside it
// (the installed layout, whatever the prefix), unless a test has set its own list.
std::vector<std::string> CompanionLibraryDirs();
// Replaces the folders looked in (a test points the check at a library of its choice); an
// empty list restores the usual ones. Takes effect at the next check.
void SetCompanionLibraryDirs(std::vector<std::string> dirs);

// Finds, loads and checks the library without showing anything. On success the conversions
// below are bound to it; on failure they are unbound. A library bound before is let go.
CompanionCheck BindCompanionLibrary();
// The message for a failed check ("" for Ok); lines joined by "\r", title "System Error".
std::string CompanionFailureText(const CompanionCheck& check);


// Whether a check has bound the library.
bool CompanionLibraryBound();
// What the bound library's GetDLLVersion answers (0 when none is bound).
int16_t CompanionLibraryVersion();
// The conversions of the bound library: true when it reports the output written in full;
// false when it reports a failure or no library is bound.
bool CompanionTxbToTxt(const std::string& in, const std::string& out);
bool CompanionTxtToTxb(const std::string& in, const std::string& out);

}  // namespace zaltro
