/*
 * Finds what an entry is from the end of its name alone, never from its bytes. EntryTypeOf takes
 * the extension from ExtensionOf, lowers it into a local three-byte key and returns the first
 * table row with that key, or one shared fallback when none has it. Nothing is allocated, and the
 * references it returns point into constants that last as long as the program.
 */
#include "archive/entry_types.h"

namespace zaltro {

namespace {

struct Row {
  std::string_view Extension;  // lower case
  EntryTypeInfo Type;
};

// A row of kind Other can still have its own id and words: "hmp" and "mid" are both music, but
// only "hmp" names a reader. A key must be lower case and exactly three characters long, or the
// lookup never matches it.
constexpr Row kRows[] = {
    {"rdl", {EntryKind::Level, "level-d1", "level (Descent 1)"}},
    {"sdl", {EntryKind::Level, "level-d1-shareware", "level (Descent 1 shareware)"}},
    {"rl2", {EntryKind::Level, "level-d2", "level (Descent 2)"}},
    {"txb", {EntryKind::EncodedText, "text-encoded", "text (encoded)"}},
    {"tex", {EntryKind::Other, "text", "text"}},
    {"txt", {EntryKind::Text, "text", "text"}},
    {"lst", {EntryKind::Text, "text", "text"}},
    {"msn", {EntryKind::Mission, "mission-d1", "mission (Descent 1)"}},
    {"mn2", {EntryKind::Mission, "mission-d2", "mission (Descent 2)"}},
    {"pcx", {EntryKind::Image, "image", "image"}},
    {"bbm", {EntryKind::Image, "image", "image"}},
    {"lbm", {EntryKind::Image, "image", "image"}},
    {"iff", {EntryKind::Image, "image", "image"}},
    {"256", {EntryKind::Palette, "palette", "palette"}},
    {"pog", {EntryKind::Textures, "textures", "textures"}},
    {"dtx", {EntryKind::Textures, "textures", "textures"}},
    {"pg1", {EntryKind::Textures, "textures", "textures"}},
    {"pig", {EntryKind::Textures, "textures", "textures"}},
    {"ham", {EntryKind::GameData, "game-data", "game data"}},
    {"hxm", {EntryKind::Robots, "robots", "robots"}},
    {"hmp", {EntryKind::Music, "music", "music"}},
    {"mid", {EntryKind::Other, "music", "music"}},
    {"sng", {EntryKind::Other, "song-list", "song list"}},
    {"raw", {EntryKind::Other, "sound", "sound"}},
    {"dig", {EntryKind::Other, "sounds", "sounds"}},
    {"s11", {EntryKind::Sounds, "sounds", "sounds"}},
    {"s22", {EntryKind::Sounds, "sounds", "sounds"}},
    {"fnt", {EntryKind::Font, "font", "font"}},
    {"abm", {EntryKind::Animation, "animation", "animation"}},
    {"lgt", {EntryKind::Other, "light-table", "light table"}},
    {"clr", {EntryKind::Other, "colour-table", "colour table"}},
    {"mvl", {EntryKind::Other, "movie-library", "movie library"}},
    {"mve", {EntryKind::Other, "movie", "movie"}},
    {"bnk", {EntryKind::Other, "sound-bank", "sound bank"}},
};

constexpr EntryTypeInfo kData = {EntryKind::Other, "data", "data"};

}  // namespace

std::string_view ExtensionOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  // For "a.b.txt" this is "txt"; for a name ending in a dot, dot + 1 equals the length, which
  // substr accepts, giving an empty view.
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

const EntryTypeInfo& EntryTypeOf(std::string_view name) {
  const std::string_view extension = ExtensionOf(name);
  // Every extension of the table has three letters; a longer one is no row's.
  if (extension.size() != 3) return kData;
  char lower[3];
  for (size_t i = 0; i < 3; ++i) {
    const char c = extension[i];
    // Digits, as in "256", and bytes above 0x7F stay as they are.
    lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c;
  }
  const std::string_view key(lower, 3);
  // The row is taken by reference because its Type is returned by reference: a copy would be gone
  // after the return.
  for (const Row& row : kRows)
    if (row.Extension == key) return row.Type;
  return kData;
}

}  // namespace zaltro
