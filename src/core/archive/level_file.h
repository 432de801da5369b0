// A level file (.rdl for Descent 1, .sdl for the Descent 1 shareware, .rl2 for Descent 2)
// read as the game engine reads it: the file header, the mine (vertices and segments) and
// the game-data block, each rule following DXX-Rebirth's loader (similar/main/gamesave.cpp
// load_level and load_game_data, similar/main/gamemine.cpp load_mine_data_compiled; the
// rules are cited where they are applied in level_file.cpp).
//
// The reader takes the file's bytes and never reads outside them: every count read from the
// file is bounded by the bytes left, so that a file of random bytes costs no more than its
// size. It returns a summary and what the game would refuse or misread, as data.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "archive/file_issue.h"

namespace zaltro {

// Limits of the engine's arrays (common/main/fwd-segment.h, common/main/object.h).
inline constexpr int32_t LevelMaxSegments = 9000;
inline constexpr int32_t LevelMaxVertices = 36000;
inline constexpr uint32_t LevelMaxObjects = 350;
// sizeof(v1_control_center_triggers): u16 count, 10 segments, 10 sides (common/main/cntrlcen.h).
inline constexpr int32_t LevelReactorTriggerSize = 42;
inline constexpr int LevelGameDataSignature = 0x6705;
// GAME_COMPATIBLE_VERSION (similar/main/gamesave.cpp): older game data is refused.
inline constexpr int LevelOldestGameVersion = 22;
inline constexpr const char* LevelDefaultPalette = "groupa.256";

enum class LevelGame { Unknown, Descent1, Descent2Shareware, Descent2 };


struct LevelSummary {
  int32_t Version = 0;               // 1 Descent 1; 2..8 Descent 2 (5 the shareware)
  LevelGame Game = LevelGame::Unknown;
  bool OldMineFormat = false;        // read as the Descent 1 shareware (.sdl) mine
  std::string Palette;               // as the game takes it: groupa.256 when none is named
  bool PaletteNamed = false;         // the file names one (version > 1, not empty)
  int32_t Vertices = 0, Segments = 0;
  int GameVersion = 0;               // of the game-data block
  uint32_t Objects = 0, Walls = 0, Triggers = 0, Matcens = 0;
  uint32_t StaticLights = 0, DeltaLights = 0;
  std::string LevelName;
  std::vector<std::string> PofNames;
  // Objects by kind, as far as their records could be walked.
  uint32_t ObjectsRead = 0;
  std::map<int, uint32_t> RobotsById, PowerupsById;
  uint32_t Hostages = 0, PlayerStarts = 0, CoopStarts = 0, Reactors = 0;
  // Texture numbers the sides use (primary and overlay, without rotation bits), sorted.
  std::vector<int> Textures;
  bool MineRead = false;      // the whole mine could be walked
  bool GameDataRead = false;  // the game-data header was there and accepted
  std::vector<FileIssue> Issues;
};

// name: the file name the game opens the level by (the mission's level line): a name whose
// text after its first "." is exactly "sdl" is read as a Descent 1 shareware mine.
LevelSummary ReadLevel(std::string_view bytes, std::string_view name);

// "Descent 1", "Descent 2", "Descent 2 shareware", "unknown".
std::string LevelGameName(LevelGame game);

// Whether an entry is a level: by its name (.rdl, .rl2, .sdl) or its first bytes ("LVLP").
bool IsLevelFile(std::string_view name, std::string_view head);

// The summary as lines of text for a person: the game and version, the palette, the counts,
// the objects by kind, the textures used, and each problem and warning found.
std::string LevelSummaryText(const LevelSummary& level);

}  // namespace zaltro
