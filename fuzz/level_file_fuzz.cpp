// The level reader and the readers of the mission's smaller files on any bytes.
//
// Properties, for every input:
//  - nothing is read outside the input (AddressSanitizer), and reading ends;
//  - the counts the summary gives never exceed what the bytes can hold: each vertex takes
//    12 bytes, each object record at least 79, each texture number a side record;
//  - every finding has a kind and a text;
//  - a whole mine or accepted game data is never claimed of bytes too short to hold one.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "archive/game_files.h"
#include "archive/level_file.h"

using namespace zaltro;

namespace {
void Sound(const std::vector<FileIssue>& issues) {
  for (const FileIssue& i : issues)
    if (i.Kind.empty() || i.Text.empty()) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"level01.rl2", "level01.sdl"}) {
    const LevelSummary s = ReadLevel(bytes, name);
    Sound(s.Issues);
    if (s.ObjectsRead > 0 && static_cast<uint64_t>(s.ObjectsRead) * 79 > size) std::abort();
    if (s.MineRead && s.Vertices > 0 && static_cast<uint64_t>(s.Vertices) * 12 > size) std::abort();
    if ((s.MineRead || s.GameDataRead) && size < 16) std::abort();
    if (s.Textures.size() > 65536) std::abort();
    if (s.Palette.empty()) std::abort();
  }
  Sound(CheckPog(bytes));
  Sound(CheckHxm(bytes, HxmLimits{}));
  Sound(CheckPcx(bytes.substr(0, 128), bytes.substr(size > 769 ? size - 769 : 0), static_cast<int64_t>(size)));
  const SongList songs = ReadSongList(bytes, size % 2 == 0);
  Sound(songs.Issues);
  for (const SongEntry& song : songs.Songs)
    if (song.Name.empty() || song.Name.size() > 15) std::abort();
  const BriefingCommands briefing = ReadBriefingCommands(bytes, true);
  Sound(briefing.Issues);
  for (const BriefingReference& r : briefing.References)
    if (r.Line < 1 || r.Name.empty()) std::abort();
  return 0;
}
