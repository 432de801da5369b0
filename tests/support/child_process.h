// Runs part of a test in a child process, for faults that must not reach the test
// program itself (a file-size limit, dropped rights, a system-call filter).
#pragma once

#include <functional>
#include <string>

namespace zaltro::test {

// Runs body in a forked child; body answers "" when every check inside it held, or says
// what did not. A child that hangs is killed by an alarm after 20 s; one that dies says how.
std::string RunInChild(const std::function<std::string()>& body);

}  // namespace zaltro::test
