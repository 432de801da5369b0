#include "archive/game_files.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "platform/paths.h"

namespace zaltro {

namespace {

uint32_t Le(std::string_view bytes, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n && at + i < bytes.size(); ++i)
    v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return v;
}

FileIssue Issue(bool problem, const char* kind, std::string text, int line = 0, int record = -1) {
  return {problem, kind, std::move(text), line, record};
}

// The signature and version a replacement file starts with: false, with what it found, when the
// game goes no further.
struct Head {
  std::string_view Magic;
  size_t Least;  // bytes the header takes
  const char* SignatureKind;
  const char* SignatureText;
  int32_t LeastVersion, MostVersion;
  const char* VersionKind;
  const char* VersionText;  // after "version N"
};
bool ReadHead(std::string_view bytes, const Head& head, std::vector<FileIssue>& out) {
  if (bytes.size() < head.Least || bytes.substr(0, head.Magic.size()) != head.Magic) {
    out.push_back(Issue(true, head.SignatureKind, head.SignatureText));
    return false;
  }
  const auto version = static_cast<int32_t>(Le(bytes, 4, 4));
  if (version < head.LeastVersion || version > head.MostVersion) {
    out.push_back(Issue(true, head.VersionKind, "version " + std::to_string(version) + head.VersionText));
    return false;
  }
  return true;
}

}  // namespace

std::vector<FileIssue> CheckPaletteSize(int64_t size) {
  // gr_read_palette_file_bytes (similar/2d/palette.cpp): any other size zeroes the palette
  // and the fade tables without a word, and the level turns black.
  if (size == static_cast<int64_t>(PaletteFileSize)) return {};
  return {Issue(true, "palette-size", "holds " + std::to_string(size) +
                                          " bytes, not 9472; the game blanks the palette and the "
                                          "level shows black")};
}

std::vector<FileIssue> CheckPcx(std::string_view head, std::string_view tail, int64_t size) {
  std::vector<FileIssue> out;
  // pcx_read_bitmap (similar/2d/pcx.cpp), through SDL_image's IMG_LoadPCX_RW: an 8-bit surface
  // with a 256-colour palette, at most 3840 x 2400; anything else fails, and a briefing that
  // shows the picture stops with "Error loading briefing screen".
  if (head.size() < 128 || static_cast<uint8_t>(head[0]) != 10) {
    out.push_back(Issue(true, "pcx-header", "is not a PCX picture (no 128-byte header starting with "
                                            "byte 10); the game cannot show it"));
    return out;
  }
  const int bits = static_cast<uint8_t>(head[3]);
  const int planes = static_cast<uint8_t>(head[65]);
  if (bits != 8 || planes != 1)
    out.push_back(Issue(true, "pcx-depth", std::to_string(bits) + " bits per pixel in " + std::to_string(planes) +
                                               " plane(s); the game shows only 8-bit, 256-colour pictures "
                                               "and cannot show it"));
  const int width = static_cast<int16_t>(Le(head, 8, 2)) - static_cast<int16_t>(Le(head, 4, 2)) + 1;
  const int height = static_cast<int16_t>(Le(head, 10, 2)) - static_cast<int16_t>(Le(head, 6, 2)) + 1;
  if (width > PcxMaxWidth || height > PcxMaxHeight)
    out.push_back(Issue(true, "pcx-dimensions", std::to_string(width) + " x " + std::to_string(height) +
                                                    " pixels; the game shows at most 3840 x 2400 and "
                                                    "cannot show it"));
  // The 256-colour palette stands after a byte 12, in the last 769 bytes.
  if (bits == 8 && planes == 1 && (tail.size() < 769 || static_cast<uint8_t>(tail[tail.size() - 769]) != 12))
    out.push_back(Issue(true, "pcx-palette", "has no 256-colour palette at its end; the game cannot show it"));
  // load_physfs_blob (similar/2d/pcx.cpp) refuses files over 1 MiB.
  if (size > PcxMaxBytes)
    out.push_back(Issue(false, "pcx-size", "holds " + std::to_string(size) +
                                               " bytes; the game's picture reader refuses files over 1 MiB"));
  return out;
}

bool IsGameSong(std::string_view name) {
  // songs_init (similar/main/songs.cpp): the names it plays when no song list is given.
  for (const char* own : {"descent.hmp", "briefing.hmp", "credits.hmp", "endlevel.hmp", "endgame.hmp"})
    if (EqualsIgnoreCase(name, own)) return true;
  if (name.size() < 9 || !EqualsIgnoreCase(name.substr(0, 4), "game") ||
      !EqualsIgnoreCase(name.substr(name.size() - 4), ".hmp"))
    return false;
  for (const char c : name.substr(4, name.size() - 8))
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

SongList ReadSongList(std::string_view text, bool rebirthList) {
  SongList list;
  // songs_init and add_song (similar/main/songs.cpp): lines through an 81-byte buffer (a
  // longer line goes on as the next), empty lines skipped, the name up to the first blank.
  constexpr size_t kLineBytes = 80;
  constexpr std::string_view kSecret = "!Rebirth.secret ";
  int fileLine = 0;
  size_t at = 0;
  while (at < text.size()) {
    ++fileLine;
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view whole = text.substr(at, end - at);
    at = end + 1;
    if (!whole.empty() && whole.back() == '\r') whole.remove_suffix(1);
    if (whole.size() > kLineBytes)
      list.Issues.push_back(Issue(false, "song-line-long",
                                  "the line holds " + std::to_string(whole.size()) +
                                      " characters; the game reads 80 and takes the rest as a line of its own",
                                  fileLine));
    for (size_t piece = 0; piece < whole.size(); piece += kLineBytes) {
      std::string_view line = whole.substr(piece, kLineBytes);
      bool secret = false;
      // Only dxx-r.sng may put a song in the secret levels' list.
      if (line.size() > kSecret.size() && line.substr(0, kSecret.size()) == kSecret) {
        if (rebirthList) {
          secret = true;
          line.remove_prefix(kSecret.size());
        } else {
          list.Issues.push_back(Issue(true, "song-secret-outside-rebirth",
                                      "\"!Rebirth.secret\" lines are read only from dxx-r.sng; the game "
                                      "drops this line, and every later song moves up one place",
                                      fileLine));
          continue;
        }
      }
      size_t blank = 0;
      while (blank < line.size() && !std::isspace(static_cast<unsigned char>(line[blank]))) ++blank;
      const std::string_view name = line.substr(0, blank);
      std::string shown(1, '"');
      shown += name.substr(0, 20);
      shown += '"';
      // A line the game drops: every later song moves up one place (title, briefing, ...).
      const auto drop = [&](const char* kind, const std::string& why) {
        list.Issues.push_back(Issue(true, kind,
                                    "the song name " + shown + why +
                                        "; the game drops the line, and every later song moves up one place",
                                    fileLine));
      };
      if (name.size() > 15) {
        drop("song-name-long", std::string(name.size() > 20 ? "..." : "") + " has " +
                                   std::to_string(name.size()) + " characters, more than the 15 the game takes");
        continue;
      }
      const size_t dot = name.rfind('.');
      if (dot == std::string_view::npos) {
        if (line.size() == 1 && line[0] == 0x1a) continue;  // the v1.5 archive's end byte
        drop("song-no-dot", " has no \".\"");
        continue;
      }
      // is_valid_song_extension: letters compared without case; hmp always, the rest only
      // where the game is built with SDL_mixer.
      const std::string ext = ToLowerAscii(std::string(name.substr(dot + 1)));
      if (ext != "hmp") {
        if (ext == "mid" || ext == "ogg" || ext == "flac" || ext == "mp3") {
          list.Issues.push_back(Issue(false, "song-extension-mixer",
                                      "\"." + ext + "\" plays only in a game built with SDL_mixer; the "
                                      "DOS game and other builds drop the line" +
                                          (rebirthList ? "" : " (keep such songs in dxx-r.sng and "
                                                              "descent.sng to .hmp)"),
                                      fileLine));
        } else {
          drop("song-extension", " ends in neither .hmp, .mid, .ogg, .flac nor .mp3");
          continue;
        }
      }
      list.Songs.push_back({fileLine, std::string(name), secret});
    }
  }
  return list;
}

std::vector<FileIssue> CheckPog(std::string_view bytes) {
  std::vector<FileIssue> out;
  // load_bitmap_replacements (similar/main/piggy.cpp): another id or version is skipped
  // without a word; the indexes are used unchecked.
  if (!ReadHead(bytes, {"DPOG", 12, "pog-signature",
                         "does not start with \"DPOG\"; the game ignores the file and the level keeps "
                         "its own textures",
                         1, 1, "pog-version",
                         ", not 1; the game ignores the file and the level keeps its own textures"},
                out))
    return out;
  const uint32_t count = Le(bytes, 8, 4);
  const uint64_t tables = 12 + 20ull * count;
  if (tables > bytes.size()) {
    out.push_back(Issue(true, "pog-truncated", std::to_string(count) + " replacements need " +
                                                   std::to_string(tables) + " bytes of tables; the file holds " +
                                                   std::to_string(bytes.size()) +
                                                   " and the game reads the rest as zeros"));
  }
  const uint64_t listed = std::min<uint64_t>(count, (bytes.size() - 12) / 2);
  int zero = 0, past = 0, firstPast = -1;
  for (uint64_t i = 0; i < listed; ++i) {
    const uint32_t index = Le(bytes, 12 + 2 * i, 2);
    if (index == 0) ++zero;
    else if (index >= PogMaxBitmaps) {
      if (firstPast < 0) firstPast = static_cast<int>(i);
      ++past;
    }
  }
  if (past > 0)
    out.push_back(Issue(true, "pog-index", std::to_string(past) +
                                               " replacement(s) name a bitmap past the game's 2620, the first "
                                               "record " + std::to_string(firstPast) +
                                               "; the game writes outside its bitmap table",
                        0, firstPast));
  if (zero > 0)
    out.push_back(Issue(false, "pog-index-zero", std::to_string(zero) +
                                                     " replacement(s) name bitmap 0, the game's placeholder; "
                                                     "they replace no texture"));
  return out;
}

std::vector<FileIssue> CheckHxm(std::string_view bytes, const HxmLimits& limits) {
  std::vector<FileIssue> out;
  // load_robot_replacements (similar/main/bm.cpp): a wrong id, an old version and every index
  // out of range end the game with an Error.
  if (!ReadHead(bytes, {"HMX!", 8, "hxm-signature",
                         "does not start with \"HMX!\"; the game stops with \"ID of HXM! file incorrect\"",
                         1, INT32_MAX, "hxm-version", "; the game stops with \"HXM! version too old\""},
                out))
    return out;
  size_t at = 8;
  bool truncated = false;
  const auto take = [&](size_t n) -> bool {
    if (bytes.size() - at < n) {
      truncated = true;
      at = bytes.size();
      return false;
    }
    at += n;
    return true;
  };
  const auto int32At = [&]() -> int64_t {
    const int64_t v = static_cast<int32_t>(Le(bytes, at, 4));
    return take(4) ? v : 0;
  };
  struct Section {
    const char* what;
    const char* kind;
    const char* error;
    int limit;
    size_t record;  // bytes after the index; 0 for a model (its size is inside it)
  } const sections[] = {
      {"robot", "hxm-robot-index", "Robots number", limits.Robots, 480},
      {"joint", "hxm-joint-index", "Robots joint", limits.Joints, 8},
      {"model", "hxm-model-index", "Polygon model", limits.Models, 0},
      {"object bitmap", "hxm-objbitmap-index", "Object bitmap number", limits.ObjBitmaps, 2},
      {"object bitmap pointer", "hxm-objbitmapptr-index", "Object bitmap pointer", limits.ObjBitmapPtrs, 2},
  };
  int record = 0;
  for (const Section& s : sections) {
    const int64_t count = int32At();
    if (truncated) break;
    for (int64_t j = 0; j < count && !truncated; ++j, ++record) {
      const int64_t index = int32At();
      if (truncated) break;
      if (index < 0 || index >= s.limit) {
        out.push_back(Issue(true, s.kind,
                            std::string(s.what) + " " + std::to_string(j) + " replaces index " +
                                std::to_string(index) + ", outside 0.." + std::to_string(s.limit - 1) +
                                limits.Why + "; the game stops with \"" + s.error + " (" +
                                std::to_string(index) + ") out of range\"",
                            0, record));
        return out;  // the game stops at the first
      }
      if (s.record > 0) {
        take(s.record);
      } else {
        // polymodel: 734 bytes whose second int32 is the size of the model data that follows,
        // then the dying and the dead model numbers.
        const uint32_t dataSize = Le(bytes, at + 4, 4);
        if (take(734) && take(dataSize)) take(8);
      }
    }
  }
  if (truncated)
    out.push_back(Issue(true, "hxm-truncated", "the file ends inside record " + std::to_string(record) +
                                                   "; the game reads zeros for the rest of it",
                        0, record));
  return out;
}

BriefingCommands ReadBriefingCommands(std::string_view text, bool descent2) {
  BriefingCommands out;
  // briefing_process_char (similar/main/titles.cpp): "$" and a letter; a ";" after a line
  // end makes the line a comment, whose commands the game does not run.
  int line = 1;
  char prev = '\n';
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      prev = c;
      continue;
    }
    if (c == ';' && prev == '\n') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
      continue;
    }
    prev = c;
    if (c != '$' || i + 1 >= text.size()) continue;
    const char command = text[++i];
    const size_t lineEnd = std::min(text.find('\n', i + 1), text.size());
    if (command == 'Z' && descent2) {
      // The name runs to the line end into a 15-byte buffer; the hi-res name is made from
      // what stands before its first ".": "<stem>b.pcx".
      const std::string name(text.substr(i + 1, lineEnd - i - 1));
      const size_t dot = name.find('.');
      if (name.size() >= 15) {
        out.Issues.push_back(Issue(true, "briefing-picture-name",
                                   "$Z names \"" + name.substr(0, 20) + "\", " + std::to_string(name.size()) +
                                       " characters; the game holds 14 and writes past its buffer",
                                   line));
      } else if (dot == std::string::npos) {
        out.Issues.push_back(Issue(true, "briefing-picture-name",
                                   "$Z names \"" + name + "\" without a \".\"; the game reads past the "
                                   "name looking for one",
                                   line));
      } else {
        out.References.push_back({BriefingTarget::Picture, line, name, name.substr(0, dot) + "b.pcx"});
      }
      prev = '\n';
      i = lineEnd - 1;
    } else if (command == 'B') {
      // get_message_name: blanks skipped, the name up to a blank or the line end, ".bbm" added.
      size_t from = i + 1;
      while (from < lineEnd && text[from] == ' ') ++from;
      size_t to = from;
      while (to < lineEnd && text[to] != ' ') ++to;
      out.References.push_back({BriefingTarget::Bitmap, line, std::string(text.substr(from, to - from)) + ".bbm", ""});
      prev = '\n';
    } else if (command == 'R' && descent2 && i + 1 < text.size()) {
      // "rb?.mve" with the next character in its place (InitRobotMovie); Descent 1 turns
      // the robot's model instead.
      out.References.push_back({BriefingTarget::RobotMovie, line, std::string("rb") + text[i + 1] + ".mve", ""});
      prev = '\n';
    }
    // $N and $O name bitmaps of the game's own PIG (piggy_find_bitmap), not files.
  }
  return out;
}

}  // namespace zaltro
