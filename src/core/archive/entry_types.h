// What an entry is from its name: the one table of extensions. Each row gives the reader
// of this program that opens such an entry by its name (the readers also know their files
// by their first bytes), and what the game makes of it, in a key that stays as it is for
// scripts ("level-d1", ...) and in words for a person ("level (Descent 1)", ...).
#pragma once

#include <string_view>

namespace zaltro {

// The reader an entry goes to by its name; Other: none (the viewer looks at its bytes).
enum class EntryKind {
  Other,
  Level,        // .rdl, .sdl, .rl2
  EncodedText,  // .txb
  Text,         // plain texts
  Mission,      // .msn, .mn2
  Image,        // PCX and IFF pictures
  Palette,      // .256
  Textures,     // PIG, POG, DTX, PG1
  Sounds,       // the game's sound files (DSND): .s11, .s22
  Music,        // HMP
  Font,         // .fnt
  Animation,    // .abm
  GameData,     // .ham (check looks for a mission's own)
  Robots,       // .hxm
};

struct EntryTypeInfo {
  EntryKind Kind;
  const char* Id;
  const char* Text;
};

// The extension as the game takes it: what follows the last ".", whatever its length; ""
// for a name without one.
std::string_view ExtensionOf(std::string_view name);

// The row of the name's extension (after the last ".", whatever its length, letter case
// ignored); {Other, "data", "data"} for an extension the game gives no meaning.
const EntryTypeInfo& EntryTypeOf(std::string_view name);

inline EntryKind EntryKindOf(std::string_view name) { return EntryTypeOf(name).Kind; }

}  // namespace zaltro
