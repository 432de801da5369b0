// The smaller files a mission ships, read as the game engine reads them: palettes, PCX
// pictures, song lists, per-level texture (POG) and robot (HXM) replacements, and the
// commands of briefing texts that name other files. Each reader returns what the game
// would refuse or misread (FileIssue), and what it names, as data; the rules and their
// sources in DXX-Rebirth are cited in game_files.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/entry_view.h"
#include "archive/file_issue.h"

namespace zaltro {

// A palette file of any size but PaletteFileSize (entry_view.h) is blanked by the game.
std::vector<FileIssue> CheckPaletteSize(int64_t size);

// The PCX rules of pcx_read_bitmap: head is the file's first 128 bytes (or fewer), tail
// its last 769 (or fewer), size its length.
inline constexpr int PcxMaxWidth = 3840, PcxMaxHeight = 2400;
inline constexpr int64_t PcxMaxBytes = 1 << 20;
std::vector<FileIssue> CheckPcx(std::string_view head, std::string_view tail, int64_t size);

// A song list (descent.sng or dxx-r.sng) as songs_init reads it.
struct SongEntry {
  int Line = 0;
  std::string Name;
  bool Secret = false;  // a "!Rebirth.secret " line of dxx-r.sng
};
struct SongList {
  std::vector<SongEntry> Songs;  // the songs the game keeps, in order
  std::vector<FileIssue> Issues;
};
SongList ReadSongList(std::string_view text, bool rebirthList);
// A song the game's own data holds (the names songs_init falls back to).
bool IsGameSong(std::string_view name);

// A POG as load_bitmap_replacements reads it. bitmapLimit: indexes from it on are past the
// game's bitmap table.
inline constexpr int PogMaxBitmaps = 2620;  // MAX_BITMAP_FILES of Descent 2
std::vector<FileIssue> CheckPog(std::string_view bytes);

// An HXM as load_robot_replacements reads it, against the numbers of robots, joints and
// models the game holds when it loads the level.
struct HxmLimits {
  int Robots = 66, Joints = 1145, Models = 166, ObjBitmaps = 600, ObjBitmapPtrs = 600;
  std::string Why;  // where the limits come from, for the texts
};
std::vector<FileIssue> CheckHxm(std::string_view bytes, const HxmLimits& limits);

// A file a briefing text names.
enum class BriefingTarget { Picture, Bitmap, RobotMovie };
struct BriefingReference {
  BriefingTarget Target = BriefingTarget::Picture;
  int Line = 0;
  std::string Name;       // as the game opens it first
  std::string HiresName;  // a picture's hi-res variant ("<stem>b.pcx"), tried first in hi-res
};
struct BriefingCommands {
  std::vector<BriefingReference> References;
  std::vector<FileIssue> Issues;
};
// text: the briefing as the game holds it (a TXB decoded; its CR bytes dropped by the
// reader). descent2: the mission is a Descent 2 one (Descent 1 shows fixed screens and
// turns robot models instead of playing movies).
BriefingCommands ReadBriefingCommands(std::string_view text, bool descent2);

}  // namespace zaltro
