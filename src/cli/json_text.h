// JSON text for the commands' --json output.
#pragma once

#include <string>
#include <vector>

namespace zaltro::cli {

// A JSON string (quotes included) for bytes read as Latin-1: printable ASCII as it is,
// everything else as a \u escape.
std::string JsonString(const std::string& bytes);
// A JSON string for text that may hold paths: valid UTF-8 (a path as the system spells it)
// as it is, every other byte as JsonString gives it, as Latin-1.
std::string JsonText(const std::string& text);
// A JSON array of JsonString's strings.
std::string JsonStrings(const std::vector<std::string>& texts);

}  // namespace zaltro::cli
