// The FILE operands of create and add, taken out of the command line before the parser
// sees it. The parser keeps a string of each argument, one more in the option that
// receives it and one more in the list it hands over: a create of 100,000 files would hold
// each name four times over. Taken out first, each is one view of argv.
#pragma once

#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

namespace zaltro::cli {

// Walks argv as the parser app (its options and commands all registered) would, and takes
// out the arguments it would give the positional `positional` of one of the commands
// named: they come back in order, and argc and argv are left holding what the parser is to
// parse instead, which makes every option, message and exit code what they would have
// been. Where the walk meets what it does not follow the same way (a "--" before the
// command's name, an operand inside a cluster of short options), nothing is taken and the
// parser gets every argument.
std::vector<std::string_view> TakeOperands(const CLI::App& app, const std::vector<std::string>& commands,
                                           const std::string& positional, int& argc, char** argv);

}  // namespace zaltro::cli
