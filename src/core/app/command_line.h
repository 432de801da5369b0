// The editor's answers to --version and --help, given on standard output before any
// window (or display connection) exists.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zaltro {

// The text to print instead of starting, when the first argument is "--version" or
// "--help" (or "-h"); nullopt for every other command line. An archive of such a name
// opens as ./--help.
std::optional<std::string> InformationRequested(const std::vector<std::string>& args);

}  // namespace zaltro
