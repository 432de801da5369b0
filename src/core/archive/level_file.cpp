/*
 * Turns the bytes of a level file into a LevelSummary and renders that summary as text. ReadLevel
 * walks the header, then follows its two offsets to the mine and to the game data, and the readers
 * fill one shared summary as they go. Damage is not thrown or returned: each reader adds an issue
 * and stops or goes on, so a broken file still yields what was read before the break. The order
 * counts, because the version and mine format set from the header decide which fields the later
 * readers expect, and the objects are checked against the mine's segment count.
 */
#include "archive/level_file.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "archive/entry_types.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

// Little-endian reads that never pass the end: a read past it marks the cursor short and
// yields 0, as PhysicsFS yields nothing there (the game then reads zeros or stale values).
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
  // A failed Seek leaves the position where it was, unlike a failed Skip or read, which moves to
  // the end. Seeking to exactly the size succeeds; the next read is then the one that falls short.
  bool Seek(int64_t at) {
    if (at < 0 || at > static_cast<int64_t>(bytes_.size())) return short_ = true, false;
    at_ = static_cast<size_t>(at);
    return true;
  }
  bool Skip(uint64_t count) {
    // Comparing with what is left, rather than adding count to the position first, keeps a huge
    // count from wrapping round and passing the test.
    if (count > Left()) {
      at_ = bytes_.size();
      short_ = true;
      return false;
    }
    at_ += static_cast<size_t>(count);
    return true;
  }
  uint8_t U8() { return static_cast<uint8_t>(Bytes(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Bytes(2)); }
  // The cast gives the same 16 bits a sign, so 0xffff becomes -1 and 0x8000 becomes -32768.
  int16_t S16() { return static_cast<int16_t>(U16()); }
  int32_t S32() { return static_cast<int32_t>(Bytes(4)); }
  // PHYSFSX_fgets: a line up to LF, its CR dropped; at most limit bytes are kept.
  std::string Line(size_t limit) {
    std::string line;
    // The whole line is consumed even when it is longer than limit, so the next read starts after
    // the LF and not inside the text. A CR is dropped wherever it stands in the line.
    while (at_ < bytes_.size() && bytes_[at_] != '\n') {
      if (bytes_[at_] != '\r' && line.size() < limit) line += bytes_[at_];
      ++at_;
    }
    // Text that runs to the end of the file without an LF is still returned, but marks the cursor
    // short.
    if (at_ < bytes_.size()) ++at_;
    else short_ = true;
    return line;
  }
  uint64_t Left() const { return bytes_.size() - at_; }
  size_t At() const { return at_; }
  bool Short() const { return short_; }

 private:
  uint32_t Bytes(size_t n) {
    // A read that does not fit takes nothing of what is left: with one byte remaining, U16 gives 0
    // and moves to the end, so the reads after it give 0 as well.
    if (Left() < n) {
      at_ = bytes_.size();
      short_ = true;
      return 0;
    }
    uint32_t v = 0;
    // The first byte is the lowest: 05 67 gives 0x05 | 0x67 << 8 = 0x6705. n must not pass 4, or
    // the shift would leave the 32 bits.
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[at_ + i])) << (8 * i);
    at_ += n;
    return v;
  }
  std::string_view bytes_;
  // Never greater than bytes_.size(), which Left() relies on for its subtraction.
  size_t at_ = 0;
  // Stays set once set; a later Seek that succeeds does not clear it. Callers can therefore read a
  // run of fields and test once at the end, but a cursor that fell short in one part reports short
  // in the next one too.
  bool short_ = false;
};

// problem chooses between the "problem: " and "warning: " prefixes of LevelSummaryText, which
// prints the issues in the order they were added here.
void Add(LevelSummary& s, bool problem, const char* kind, std::string text) {
  s.Issues.push_back({problem, kind, std::move(text)});
}

// Object kinds (common/main/object.h): what the summary counts.
constexpr int kObjRobot = 2, kObjHostage = 3, kObjPlayer = 4, kObjPowerup = 7, kObjReactor = 9,
              kObjCoop = 14;

// The bytes read_object (similar/main/gamesave.cpp) takes for one object, from the three
// type bytes that choose its parts; -1 for a render type the engine does not know (it reads
// nothing for it, and reports a LevelError).
int ObjectRecordSize(int control, int movement, int render, int gameVersion, bool& unknownRender) {
  // The parts add up: control 1, movement 1 and render 1 under game version 26 make 79 + 64 + 20 +
  // 72 = 235 bytes, and under version 25 four more, 239.
  int size = 79;  // the common part, through contains_type/id/count
  if (movement == 1) size += 64;       // MT_PHYSICS
  else if (movement == 3) size += 12;  // MT_SPINNING
  switch (control) {
    case 1: size += 20 + (gameVersion <= 25 ? 4 : 0); break;  // CT_AI
    case 2: size += 10; break;                                // CT_EXPLOSION
    case 9: size += 8; break;                                 // CT_WEAPON
    case 14: size += 4; break;                                // CT_LIGHT
    case 13: size += gameVersion >= 25 ? 4 : 0; break;        // CT_POWERUP
    default: break;  // none, flying, slew, debris, reactor...: nothing
  }
  // Cleared on each call, so the caller's flag never carries over from an earlier object. An
  // unknown render type adds no bytes and is told through this flag alone; the size returned still
  // covers the other parts.
  unknownRender = false;
  switch (render) {
    case 1: case 6: size += 72; break;                 // RT_POLYOBJ, RT_MORPH
    case 2: case 4: case 5: case 7: size += 9; break;  // fireball, hostage, powerup, weapon vclip
    case 0: case 3: break;                             // none, laser
    default: unknownRender = true; break;
  }
  return size;
}

// Expects the cursor at the mine's first byte, and Version and OldMineFormat already set. It walks
// segment by segment, because a segment's length depends on its own masks, children and walls: one
// field misread puts everything after it out of place.
void ReadMine(Cursor& in, LevelSummary& s) {
  // load_mine_data_compiled (similar/main/gamemine.cpp): the ".sdl" mine keeps 32-bit counts
  // and every child and side; every other mine stores masks of what follows.
  const bool fresh = !s.OldMineFormat;
  in.U8();  // compiled_version, unused
  const int32_t vertices = fresh ? in.S16() : in.S32();
  const int32_t segments = fresh ? in.S16() : in.S32();
  // Tested before the counts are stored, since a short read would pass for a count of 0.
  if (in.Short()) {
    Add(s, true, "level-truncated", "the file ends inside the mine header; the game reads zeros there and no mine");
    return;
  }
  s.Vertices = vertices;
  s.Segments = segments;
  // Only an assert guards the counts: a release game writes past its arrays.
  if (vertices < 0 || vertices > LevelMaxVertices)
    Add(s, true, "level-vertex-count", std::to_string(vertices) + " vertices; the game holds at most " +
                                           std::to_string(LevelMaxVertices) + " and overruns its memory");
  if (segments < 0 || segments > LevelMaxSegments)
    Add(s, true, "level-segment-count", std::to_string(segments) + " segments; the game holds at most " +
                                            std::to_string(LevelMaxSegments) + " and overruns its memory");
  // A negative count cannot be walked, and the cast below would turn it into an enormous one. A
  // count that is only too large goes on: the end of the file bounds the loop, as each segment
  // reads its vertex numbers.
  if (vertices < 0 || segments < 0) return;
  // Twelve bytes a vertex, multiplied in 64 bits because a 32-bit count times 12 can pass 32 bits.
  if (!in.Skip(static_cast<uint64_t>(vertices) * 12)) {
    Add(s, true, "level-truncated", "the file ends inside the vertices; the game reads no whole mine");
    return;
  }

  // A set, so a texture used on many sides is listed once and the list comes out in ascending
  // order.
  std::set<int> textures;
  int badVertex = -1, badVertexSegment = -1, missingVertices = 0, firstMissingVertex = -1;
  int badChildren = 0, firstBadChild = -1;
  for (int32_t seg = 0; seg < segments; ++seg) {
    // Bits 0 to 5 say which sides have a child stored, and bit 6 (0x40) whether the special part
    // follows. The old format has no mask and stores them all, hence 0x7f.
    const unsigned childMask = fresh ? in.U8() : 0x7f;
    uint16_t children[6];
    // The three parts are lambdas because their order depends on the version, while the reading of
    // each does not. Versions 2 to 4 and those after 5 read no special part here.
    const auto readSpecial = [&] {
      if (childMask & 0x40) in.Skip(4);  // special, matcen, value
    };
    const auto readChildren = [&] {
      for (int side = 0; side < 6; ++side) {
        // A side whose bit is clear has no child. An index at or past LevelMaxSegments also leaves
        // 0xffff here, which makes the side count as closed when the textures are read below.
        children[side] = 0xffff;
        if (!(childMask & (1u << side))) continue;
        const uint16_t child = in.U16();
        // read_children: the exit stays; an index past the engine's array becomes none.
        if (child == 0xfffe || child == 0xffff) children[side] = child;  // exit, none
        else if (child < LevelMaxSegments) {
          children[side] = child;
          if (child >= segments && !in.Short()) {
            if (firstBadChild < 0) firstBadChild = seg;
            ++badChildren;
          }
        } else if (!in.Short()) {
          if (firstBadChild < 0) firstBadChild = seg;
          ++badChildren;
        }
      }
    };
    const auto readVerts = [&] {
      for (int k = 0; k < 8; ++k) {
        const uint16_t v = in.U16();
        // A short read gives 0, which would otherwise pass for a reference to vertex 0.
        if (in.Short()) return;
        // read_verts: the engine throws "vertex number too large".
        if (v >= LevelMaxVertices && badVertex < 0) {
          badVertex = v;
          badVertexSegment = seg;
        } else if (v >= vertices) {
          if (firstMissingVertex < 0) firstMissingVertex = seg;
          ++missingVertices;
        }
      }
    };
    if (s.Version == 5) {  // the Descent 2 shareware's order
      readSpecial();
      readVerts();
      readChildren();
    } else {
      readChildren();
      readVerts();
      if (s.Version <= 1) readSpecial();
    }
    // Nothing after such a vertex is read, as the game stops there too; MineRead then stays false.
    if (badVertex >= 0) break;
    if (s.Version <= 5) in.Skip(2);  // static light
    const unsigned wallMask = fresh ? in.U8() : 0x3f;
    bool wall[6] = {};
    // Only sides with their bit set have a byte: a mask of 0x05 is followed by two, for sides 0
    // and 2. A stored 255 means no wall, the same as a clear bit.
    for (int side = 0; side < 6; ++side)
      if (wallMask & (1u << side)) wall[side] = in.U8() != 255;
    for (int side = 0; side < 6; ++side) {
      // Texture data is stored only for a side that can be seen: one without a child, or one with
      // a wall in it. An open side, the exit (0xfffe) included, has none, and reading some for it
      // would shift the rest of the mine.
      if (children[side] != 0xffff && !wall[side]) continue;
      const uint16_t tmap = in.U16();
      if (in.Short()) break;
      // In the newer format the top bit is not part of the number but says that a second texture
      // follows: 0x8005 is texture 5 with another word after it. The old format always stores the
      // second word.
      textures.insert(fresh ? (tmap & 0x7fff) : tmap);
      if (!fresh || (tmap & 0x8000)) {
        const uint16_t tmap2 = in.U16();
        // 0xc003 is texture 3 with rotation bits set. A number of 0 means no second texture and is
        // not listed.
        if (tmap2 & 0x3fff) textures.insert(tmap2 & 0x3fff);  // low 14 bits; the rest is rotation
      }
      in.Skip(12);  // four u, v, l
    }
    // The break in the side loop leaves only that loop; this test ends the walk, so a truncated
    // mine is reported once and not for each segment left.
    if (in.Short()) {
      Add(s, true, "level-truncated", "the file ends inside segment " + std::to_string(seg) + " of " +
                                          std::to_string(segments) + "; the game reads zeros for the rest of the mine");
      break;
    }
  }
  // Bad references are gathered during the walk and reported here, one issue for each sort with a
  // count and the first place, so a damaged mine does not flood the list.
  if (badVertex >= 0)
    Add(s, true, "level-vertex-index", "segment " + std::to_string(badVertexSegment) + " names vertex " +
                                           std::to_string(badVertex) + ", past the game's " +
                                           std::to_string(LevelMaxVertices) +
                                           "; the game stops with \"vertex number too large\"");
  if (missingVertices > 0)
    Add(s, true, "level-vertex-index",
        std::to_string(missingVertices) + " vertex reference(s) past the level's " + std::to_string(vertices) +
            " vertices, the first in segment " + std::to_string(firstMissingVertex) +
            "; the game builds those segments from vertices the level does not have");
  if (badChildren > 0)
    Add(s, true, "level-segment-index",
        std::to_string(badChildren) + " side(s) join a segment past the level's " + std::to_string(segments) +
            ", the first in segment " + std::to_string(firstBadChild) +
            "; the game joins them to segments the level does not have, or closes them and reads the "
            "rest of the mine out of place");
  // Kept even when the walk broke off; the list then holds the textures met up to that point.
  s.Textures.assign(textures.begin(), textures.end());
  if (!in.Short() && badVertex < 0) {
    // segment2_read: 8 bytes a segment after version 5.
    if (s.Version > 5 && !in.Skip(static_cast<uint64_t>(segments) * 8))
      Add(s, true, "level-truncated", "the file ends inside the segments' lights; the game reads zeros there");
    else
      s.MineRead = true;
  }
}

// Relies on Seek and Skip results and not on Short(), because the cursor may already be marked
// short by the level name or model names when it arrives here.
void ReadObjects(Cursor& in, LevelSummary& s, int32_t objectOffset) {
  // load_game_data: objects are read from object_offset when it is not -1, one read_object
  // each; more than the engine's array throws.
  if (s.Objects > LevelMaxObjects)
    Add(s, true, "level-object-count", std::to_string(s.Objects) + " objects; the game holds at most " +
                                           std::to_string(LevelMaxObjects) + " and refuses the level");
  // Any negative offset is taken as no objects, and then the missing player start is not reported
  // either.
  if (objectOffset <= -1 || s.Objects == 0) return;
  if (!in.Seek(objectOffset)) {
    Add(s, true, "level-object-offset", "the objects start past the end of the file; the game stops with "
                                        "\"Error seeking to object_offset\"");
    return;
  }
  uint32_t unknownRenders = 0, outside = 0;
  // A negative count in the file has become a very large unsigned one, so it is reported as too
  // many above and cut to the limit here.
  const uint32_t count = std::min(s.Objects, LevelMaxObjects);
  for (uint32_t i = 0; i < count; ++i) {
    // The first eight bytes are read to learn the record's kind and size; the cursor then returns
    // to start and steps over the whole record, so the size is always counted from its first byte.
    const size_t start = in.At();
    const int type = in.U8(), id = in.U8(), control = in.U8(), movement = in.U8(), render = in.U8();
    in.U8();
    const int16_t segnum = in.S16();
    bool unknownRender = false;
    const int size = ObjectRecordSize(control, movement, render, s.GameVersion, unknownRender);
    // Reads that ran short above need no test of their own: the Seek back still succeeds, and the
    // Skip of at least 79 bytes then fails.
    if (!in.Seek(static_cast<int64_t>(start)) || !in.Skip(static_cast<uint64_t>(size))) {
      Add(s, true, "level-truncated", "the file ends inside object " + std::to_string(i) + " of " +
                                          std::to_string(s.Objects) + "; the game reads zeros for the rest");
      break;
    }
    ++s.ObjectsRead;
    if (unknownRender) ++unknownRenders;
    // Compared with the count the mine declared, so ReadMine has to run first.
    if (segnum < 0 || segnum >= s.Segments) ++outside;
    switch (type) {
      case kObjRobot: ++s.RobotsById[id]; break;
      case kObjHostage: ++s.Hostages; break;
      case kObjPlayer: ++s.PlayerStarts; break;
      case kObjPowerup: ++s.PowerupsById[id]; break;
      case kObjReactor: ++s.Reactors; break;
      case kObjCoop: ++s.CoopStarts; break;
      default: break;
    }
  }
  if (unknownRenders > 0)
    Add(s, false, "level-object-render", std::to_string(unknownRenders) +
                                             " object(s) of a render type the game does not know; it draws "
                                             "them as nothing");
  if (outside > 0)
    Add(s, false, "level-object-segment", std::to_string(outside) +
                                              " object(s) in a segment the level does not have; the game "
                                              "removes them");
  // Warned of only when each object due was read; otherwise a player start could lie in the part
  // that was cut off.
  if (s.ObjectsRead == count && s.PlayerStarts == 0)
    Add(s, false, "level-no-player", "no player start; the game has nowhere to put the player");
}

// The header's fields stand at fixed distances from base, and the rest follows them without gaps,
// up to the objects, which have an offset of their own. A failed check returns before GameDataRead
// is set.
void ReadGameData(Cursor& in, LevelSummary& s, int32_t offset) {
  if (!in.Seek(offset)) {
    Add(s, true, "level-game-data-offset", "the game data starts past the end of the file; the game refuses "
                                           "the level");
    return;
  }
  const size_t base = in.At();
  // load_game_data (similar/main/gamesave.cpp): a wrong signature or an old version returns
  // -1, and load_level fails.
  const int signature = in.U16();
  const int version = in.S16();
  if (in.Short() || signature != LevelGameDataSignature) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04x", signature);
    Add(s, true, "level-game-data-signature",
        "the game data starts with 0x" + std::string(hex) + ", not 0x6705; the game refuses the level");
    return;
  }
  s.GameVersion = version;
  if (version < LevelOldestGameVersion) {
    Add(s, true, "level-game-data-version", "game data version " + std::to_string(version) +
                                                "; the game reads 22 and later and refuses the level");
    return;
  }
  // From here the distances from base are: object offset 35, objects 39, walls 51, triggers 75,
  // reactor record size 103 and matcens 111. The skips between them must keep these sums.
  in.Seek(static_cast<int64_t>(base) + 35);
  const int32_t objectOffset = in.S32();
  s.Objects = static_cast<uint32_t>(in.S32());
  in.Skip(8);
  s.Walls = static_cast<uint32_t>(in.S32());
  in.Skip(20);
  s.Triggers = static_cast<uint32_t>(in.S32());
  in.Skip(24);
  const int32_t reactorSize = in.S32();
  in.Skip(4);
  s.Matcens = static_cast<uint32_t>(in.S32());
  in.Skip(4);
  // Descent 2 reads the lights' counts from version 29 on.
  if (s.Version > 1 && version >= 29) {
    in.Skip(4);
    s.StaticLights = static_cast<uint32_t>(in.S32());
    in.Skip(8);
    s.DeltaLights = static_cast<uint32_t>(in.S32());
    in.Skip(4);
  }
  // One test covers all the reads above, as the short mark stays set; counts already stored may
  // then be zeros, and GameDataRead stays false.
  if (in.Short()) {
    Add(s, true, "level-truncated", "the file ends inside the game-data header; the game reads zeros there");
    return;
  }
  if (reactorSize != LevelReactorTriggerSize) {
    Add(s, true, "level-reactor-trigger-size",
        "the reactor-trigger record size is " + std::to_string(reactorSize) +
            ", not 42; the game stops with \"wrong size for v1_control_center_triggers\"");
    return;
  }
  // Says that the header was read and passed its checks; the names and objects after it may still
  // fall short.
  s.GameDataRead = true;
  if (version >= 14) s.LevelName = in.Line(35);
  if (version >= 19) {
    const uint16_t pofs = in.U16();
    if (pofs < 200) {  // MAX_POLYGON_MODELS; more is a LevelError and no name is read
      // Only whole 13-byte names are taken, so a count larger than the file holds ends the loop
      // early.
      for (uint16_t i = 0; i < pofs && in.Left() >= 13; ++i) {
        // One byte more than a stored name, and zeroed, so a name that fills all 13 bytes still
        // ends in a NUL.
        char name[14] = {};
        for (int k = 0; k < 13; ++k) name[k] = static_cast<char>(in.U8());
        s.PofNames.emplace_back(name);
      }
    } else {
      // The names are not stepped over in this case, which does no harm: ReadObjects seeks to an
      // offset counted from the start of the file.
      Add(s, false, "level-pof-count", std::to_string(pofs) + " model names; the game ignores them");
    }
  }
  ReadObjects(in, s, objectOffset);
}

}  // namespace

std::string LevelGameName(LevelGame game) {
  switch (game) {
    case LevelGame::Descent1: return "Descent 1";
    case LevelGame::Descent2: return "Descent 2";
    case LevelGame::Descent2Shareware: return "Descent 2 shareware";
    default: return "unknown";
  }
}

// Returns a summary in every case; a file too short for its header, or without the signature,
// gives one that holds little more than the issue.
LevelSummary ReadLevel(std::string_view bytes, std::string_view name) {
  LevelSummary s;
  s.Palette = LevelDefaultPalette;
  // load_mine_data_compiled: strcmp(strchr(name, '.'), ".sdl"), so letter case counts.
  const size_t dot = name.find('.');
  // The extension runs from the first dot, so "a.b.sdl" and "LEVEL.SDL" are both read in the newer
  // format.
  s.OldMineFormat = dot != std::string_view::npos && name.substr(dot) == ".sdl";
  Cursor in(bytes);
  // load_level (similar/main/gamesave.cpp).
  const bool signature = bytes.substr(0, 4) == "LVLP";
  in.Skip(4);
  const int32_t version = in.S32();
  const int32_t mineOffset = in.S32(), gameOffset = in.S32();
  if (in.Short()) {
    Add(s, true, "level-truncated", "the file holds " + std::to_string(bytes.size()) +
                                        " bytes, less than a level's 16-byte header; the game reads no level");
    return s;
  }
  s.Version = version;
  if (!signature) {
    // Only an Assert checks it: a release game reads the file as a level all the same, and
    // what it then makes of the bytes says nothing more to the author.
    Add(s, true, "level-signature", "the file does not start with \"LVLP\"; it is not a level, and the "
                                    "game reads it as one all the same");
    return s;
  }
  // An unknown version is reported but still read on, by the same comparisons as the known ones.
  if (version < 1 || version > 8) {
    Add(s, true, "level-version", "level version " + std::to_string(version) +
                                      "; the game knows 1 (Descent 1) to 8 (Descent 2) and misreads it");
  }
  s.Game = version == 1 ? LevelGame::Descent1
           : version == 5 ? LevelGame::Descent2Shareware
           : version >= 2 && version <= 8 ? LevelGame::Descent2
                                          : LevelGame::Unknown;
  // These fields have no marks of their own, so only the version tells where the palette's name
  // begins: at byte 16 + 4 = 20 for version 2, at 16 for version 5 and at 16 + 7 = 23 for version
  // 8.
  if (version < 5) in.Skip(4);  // hostagetext_offset
  if (version >= 8) in.Skip(7);
  if (version > 1) {
    // Into Current_level_palette, a buffer of FILENAME_LEN (13) bytes.
    s.Palette = in.Line(12);
    s.PaletteNamed = !s.Palette.empty();
  }
  // Line may have put an empty string over the default set at the top, so it is set again.
  if (!s.PaletteNamed) s.Palette = LevelDefaultPalette;
  if (version >= 3) in.Skip(4);
  if (version >= 4) in.Skip(4);
  if (version >= 7) {
    // Only the count is read. The lights' records need no stepping over, because the mine is
    // reached by its own offset.
    const int32_t lights = in.S32();
    // partial_range over the 100 flickering lights throws past them.
    if (lights < 0 || lights > 100)
      Add(s, true, "level-flickering-lights", std::to_string(lights) +
                                                  " flickering lights; the game holds 100 and refuses the level");
  }
  if (in.Short())
    Add(s, true, "level-truncated", "the file ends inside the level header; the game reads zeros there");

  if (!in.Seek(mineOffset)) {
    Add(s, true, "level-mine-offset", "the mine starts past the end of the file; the game reads no mine");
  } else {
    ReadMine(in, s);
  }
  // A cursor of its own, because the short mark is never cleared: after a truncated mine the first
  // one would make sound game data look truncated too.
  Cursor game(bytes);
  ReadGameData(game, s, gameOffset);
  return s;
}

// Either sign is enough: a level's name with other contents, or the signature under any name. A
// head of fewer than four bytes can match by name only.
bool IsLevelFile(std::string_view name, std::string_view head) {
  return EntryKindOf(name) == EntryKind::Level || head.substr(0, 4) == "LVLP";
}

std::string LevelSummaryText(const LevelSummary& l) {
  // One is the only singular: 0 gives "0 vertices", 1 gives "1 vertex".
  const auto plural = [](uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string out = LevelGameName(l.Game) + " level, version " + std::to_string(l.Version) + "\n";
  if (!l.LevelName.empty()) out += "name: " + l.LevelName + "\n";
  if (l.Game == LevelGame::Descent1)
    out += "palette: the game's own (a Descent 1 level names none)\n";
  else
    out += "palette: " + l.Palette + (l.PaletteNamed ? "" : " (none named)") + "\n";
  out += "mine: " + plural(static_cast<uint64_t>(l.Vertices), "vertex", "vertices") + ", " +
         plural(static_cast<uint64_t>(l.Segments), "segment", "segments") +
         (l.MineRead ? "" : " (not read to its end)") + "\n";
  // Without this test, game data that was refused would be shown as a level with no objects or
  // walls.
  if (l.GameDataRead) {
    out += "game data version " + std::to_string(l.GameVersion) + ": " +
           plural(l.Objects, "object", "objects") + ", " + plural(l.Walls, "wall", "walls") + ", " +
           plural(l.Triggers, "trigger", "triggers") + ", " + plural(l.Matcens, "matcen", "matcens") + "\n";
    out += "objects: " + plural(l.PlayerStarts, "player start", "player starts") + ", " +
           plural(l.CoopStarts, "coop start", "coop starts") + ", " +
           plural(l.Reactors, "reactor", "reactors") + ", " + plural(l.Hostages, "hostage", "hostages");
    if (l.ObjectsRead < l.Objects) out += " (" + std::to_string(l.ObjectsRead) + " of them read)";
    out += "\n";
    // Pairs of a heading and a pointer, so one loop prints both maps without copying them. The
    // maps are ordered by id, and a line reads "robots by id: 3 x2 7 x1" for two of id 3 and one
    // of id 7.
    for (const auto& [what, ids] : {std::pair<const char*, const std::map<int, uint32_t>*>{"robots", &l.RobotsById},
                                    {"powerups", &l.PowerupsById}}) {
      if (ids->empty()) continue;
      out += std::string(what) + " by id:";
      for (const auto& [id, n] : *ids) {
        out += ' ';
        out += std::to_string(id);
        out += " x";
        out += std::to_string(n);
      }
      out += "\n";
    }
  }
  if (!l.Textures.empty()) {
    out += "textures used (" + std::to_string(l.Textures.size()) + "):";
    for (const int t : l.Textures) {
      out += ' ';
      out += std::to_string(t);
    }
    out += "\n";
  }
  for (const FileIssue& issue : l.Issues)
    out += std::string(issue.Problem ? "problem: " : "warning: ") + issue.Text + "\n";
  return out;
}

}  // namespace zaltro
