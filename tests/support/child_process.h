// Runs part of a test in a child process, for faults that must not reach the test
// program itself (a file-size limit, dropped rights, a system-call filter).
#pragma once

#include <functional>
#include <string>

#include <sys/resource.h>

namespace zaltro::test {

// Runs body in a forked child; body answers "" when every check inside it held, or says
// what did not. A child that hangs is killed by an alarm after 20 s; one that dies says how.
std::string RunInChild(const std::function<std::string()>& body);

// What a write past the file-size limit meets: it fails with EFBIG (SIGXFSZ ignored), or
// the kernel ends the process with SIGXFSZ, as it ends a program run under "ulimit -f".
enum class PastTheLimit { WriteFails, ProcessKilled };

// In a child process only: no file may grow past bytes. False when the limit cannot be set.
bool LimitFileSize(rlim_t bytes, PastTheLimit past = PastTheLimit::WriteFails);

// In a child process only: from now on the system call nr answers -answer (0: it does
// nothing and answers 0), as a system without it or a file system that refuses it would.
// With flagArg (0-5), only the calls whose argument flagArg has one of the bits in flags.
// False when this system cannot filter system calls.
bool RefuseSystemCall(long nr, int answer, int flagArg = -1, unsigned flags = 0);

// In a child process only: from now on no unnamed file (O_TMPFILE) can be made, as on a
// file system without them (EOPNOTSUPP). False when this cannot be done.
bool RefuseUnnamedFiles();

// Runs body in a forked child under LimitFileSize(bytes) and returns the child's exit code,
// body's answer; 100 when the limit could not be set, -1 when no child could be made or
// waited for, -2 when a signal ended it.
int RunWithFileSizeLimit(rlim_t bytes, const std::function<int()>& body);

}  // namespace zaltro::test
