// The reader's number limits: a count must be 0 .. 32767, a secret level's number any
// 16-bit value. A value outside them stops the read; one inside lets it go on.
#include <gtest/gtest.h>

#include <optional>

#include "mission/mission_file.h"
#include "temp_home.h"

namespace zaltro {
namespace {

TEST(MissionReaderLimits, LevelNumbersAreSixteenBitCountsAreNotNegative) {
  const struct {
    const char* what;
    std::string text;
    int numSecrets;
    int fromLevel;       // of the first secret level
    std::string name;    // the name key after the secret block
    std::optional<MissionError> error;
  } cases[] = {
      {"negative level number", "num_secrets = 1\r\ns.rdl,-1\r\nname = after\r\n", 1, -1, "after", {}},
      {"lowest level number", "num_secrets = 1\r\ns.rdl,-32768\r\nname = after\r\n", 1, -32768,
       "after", {}},
      {"highest level number", "num_secrets = 1\r\ns.rdl,32767\r\nname = after\r\n", 1, 32767,
       "after", {}},
      {"below 16 bits", "num_secrets = 1\r\ns.rdl,-32769\r\nname = after\r\n", 1, 0, "",
       MissionError::NumberOutOfRange},
      {"above 16 bits", "num_secrets = 1\r\ns.rdl,32768\r\nname = after\r\n", 1, 0, "",
       MissionError::NumberOutOfRange},
      {"negative count", "num_secrets = -1\r\nname = after\r\n", 0, 0, "",
       MissionError::NumberOutOfRange},
  };
  test::TempHome home;
  const auto path = home.Dir("limits") / "case.mn2";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFile(path, c.text);
    MissionDocument mission;
    const std::error_code error = ReadMissionFile(mission, path.string());
    if (c.error)
      EXPECT_EQ(error, make_error_code(*c.error));
    else
      EXPECT_FALSE(error) << error.message();
    EXPECT_EQ(mission.NumSecrets, c.numSecrets);
    if (c.numSecrets > 0) {
      ASSERT_EQ(mission.Secrets.size(), static_cast<size_t>(c.numSecrets));
      EXPECT_EQ(mission.Secrets[0].FromLevel, c.fromLevel);
    }
    EXPECT_EQ(mission.Name, c.name);
  }
}

}  // namespace
}  // namespace zaltro
