/*
 * Feeds argument lists to InformationRequested, which gives either a text to print or nothing when
 * the editor is to start.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace zaltro {
namespace {

TEST(CommandLine, VersionAndHelpAnswerOnlyAsTheFirstArgument) {
  struct Case {
    std::vector<std::string> args;
    const char* starts;  // nullptr: the editor starts
  };
  // Case and position both count: --Version, and --help after mission.hog, give no text.
  const Case cases[] = {
      {{"--version"}, "zaltro 1.3\n"},
      {{"--help"}, "Usage: zaltro [ARCHIVE.HOG]\n"},
      {{"-h"}, "Usage: zaltro [ARCHIVE.HOG]\n"},
      {{}, nullptr},
      {{"mission.hog"}, nullptr},
      {{"./--help"}, nullptr},
      {{"VantSkirelBux"}, nullptr},
      {{"--Version"}, nullptr},
      {{"mission.hog", "--help"}, nullptr},
  };
  for (const Case& c : cases) {
    const auto text = InformationRequested(c.args);
    // An empty list has no args[0] to name in a failure.
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    if (!c.starts) {
      EXPECT_FALSE(text.has_value()) << shown;
      continue;
    }
    // ASSERT ends the test here, since the next lines dereference text.
    ASSERT_TRUE(text.has_value()) << shown;
    // Searching back from position 0 can match only at the start.
    EXPECT_EQ(text->rfind(c.starts, 0), 0u) << shown << ": " << *text;
    EXPECT_EQ(text->back(), '\n') << shown;
  }
  // The help names every way to start the editor.
  const std::string help = *InformationRequested({"--help"});
  for (const char* part : {"VantSkirelBux", "--version", "--help", "zaltro-cli"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace zaltro
