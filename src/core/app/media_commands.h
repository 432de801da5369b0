// The game's pictures, sounds and music taken out of an archive: which palette a texture
// file's bitmaps are shown through, and the export of bitmaps as PNG, sounds as WAV and
// music as MIDI. zaltro-cli's info and export --as and the viewer's views share them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/plain_operations.h"
#include "app/ui.h"

namespace zaltro {

struct ChosenPalette {
  std::array<uint32_t, 256> Colours{};  // 0xRRGGBB
  std::string From;                     // the entry's listed name; "" for the grey ramp
};

// Index i as the grey (i, i, i): what bitmaps are shown through without a palette.
std::array<uint32_t, 256> GreyRampPalette();

// The palettes of the archive: its .256 entries of at least 768 bytes, in table order.
std::vector<int> PaletteEntries(const AppState& state);

// The palette the bitmaps of entry index are shown through. named (when not empty): that
// entry, an error when there is none or it is no palette. Otherwise the .256 of the same
// base name (groupa.pig goes with groupa.256, as the game pairs them), then groupa.256 (the
// game's default level palette), then the archive's first palette; without any, a grey
// ramp (the game's palettes are its own data, not kept here), From left empty.
bool ChoosePalette(AppState& state, Ui& ui, int index, const std::string& named, ChosenPalette& palette,
                   std::string& error);

enum class MediaFormat { Png, Wav, Midi };

// Writes what entries hold into folder: each bitmap of a texture file as "<name>.png"
// ("name#n" frames as "name-n.png"), each frame n of an animated brush (.abm) as
// "<entry name>-n.png" through its own palette, each sound of a sound file or D1 PIG as
// "<name>.wav", an HMP as "<entry name>.mid". Files that exist are replaced only with
// replace; every file appears under its name only when whole. Each file not written, and
// each entry that holds nothing of the format, is a problem naming it. written receives
// the file names written.
Outcome ExportMedia(AppState& state, Ui& ui, const std::vector<int>& indexes, MediaFormat format,
                    const std::string& palette, const std::string& folder, bool replace,
                    std::vector<std::string>& written);

}  // namespace zaltro
