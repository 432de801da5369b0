/*
 * Resolves per-user base folders from the environment.
 */
#include "shell/xdg_dirs.h"

#include <cstdlib>

#include "ui/paths.h"

namespace zaltro {
namespace {

std::string HomeBased(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  // Only an absolute path is accepted; otherwise the fallback goes under HOME, or under /tmp when
  // HOME is unset or empty.
  if (v && v[0] == '/') return v;
  const char* home = std::getenv("HOME");
  return JoinPath(home && home[0] ? home : "/tmp", fallback);
}

}  // namespace

std::string DataHome() { return HomeBased("XDG_DATA_HOME", ".local/share"); }
std::string ConfigHome() { return HomeBased("XDG_CONFIG_HOME", ".config"); }

}  // namespace zaltro
