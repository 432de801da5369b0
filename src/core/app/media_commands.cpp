/*
 * Takes pictures, sounds and music out of archive entries and writes them to a folder as PNG, WAV
 * and MIDI. ExportMedia works through one entry at a time: it recognises the content from the name
 * and the first 16 bytes, lists the files to make, lets PlanWrites settle their targets, then
 * decodes and writes item by item. ChoosePalette supplies the colours for texture bitmaps. A
 * failure is added to the Outcome as a problem and the work moves on, except that an unusable
 * named palette ends the export. Files written before that stay.
 */
#include "app/media_commands.h"

#include "app/hog_commands.h"
#include "archive/anim_files.h"
#include "archive/entry_types.h"
#include "archive/entry_view.h"
#include "archive/hog.h"
#include "archive/music_files.h"
#include "archive/png_file.h"
#include "archive/safe_names.h"
#include "archive/sound_files.h"
#include "archive/texture_files.h"
#include "platform/file_io.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

// Goes by the name alone; whether the bytes really are colours is settled later by
// ReadPaletteEntry.
bool IsPaletteName(const std::string& name) { return EntryKindOf(name) == EntryKind::Palette; }

// Fills palette only after both the opening and the decoding have succeeded, so a false answer
// leaves it as it was and ChoosePalette can go on to its next candidate.
bool ReadPaletteEntry(AppState& state, Ui& ui, int index, ChosenPalette& palette) {
  EntryData data;
  if (!OpenEntryData(data, state, ui, index)) return false;
  // Only the first 768 bytes count (256 colours of three bytes); a longer entry is still accepted.
  const auto colours = DecodePalette(data.Read(0, 768));
  if (!colours) return false;
  palette.Colours = *colours;
  palette.From = data.Name();
  return true;
}

}  // namespace

std::array<uint32_t, 256> GreyRampPalette() {
  std::array<uint32_t, 256> ramp{};
  // The same value goes into the red, green and blue bytes: index 18 (0x12) becomes 0x121212,
  // index 255 becomes 0xFFFFFF.
  for (uint32_t i = 0; i < 256; ++i) ramp[i] = (i << 16) | (i << 8) | i;
  return ramp;
}

std::vector<int> PaletteEntries(const AppState& state) {
  std::vector<int> found;
  // Entries under 768 bytes are passed over here, so a cut-off palette is not offered as a
  // candidate. The indexes keep table order, which ChoosePalette relies on for its "first palette"
  // choice.
  for (size_t i = 0; i < state.Entries.size(); ++i)
    if (IsPaletteName(state.Entries[i].Listed) && state.Entries[i].Size >= 768)
      found.push_back(static_cast<int>(i));
  return found;
}

// Builds a list of candidates from best to worst and takes the first that can be read. False comes
// only from the branch with a name given; the automatic choice succeeds in every case because it
// ends in the grey ramp.
bool ChoosePalette(AppState& state, Ui& ui, int index, const std::string& named, ChosenPalette& palette,
                   std::string& error) {
  // A palette asked for by name is used or reported, with no fallback: another palette in its
  // place would give wrong colours without a word.
  if (!named.empty()) {
    const int at = FindListedName(state, named);
    if (at < 0) {
      error = "no entry is named " + PrintableName(named);
      return false;
    }
    if (!ReadPaletteEntry(state, ui, at, palette)) {
      error = PrintableName(named) + " is not a palette (768 bytes of colours)";
      return false;
    }
    return true;
  }
  const std::vector<int> palettes = PaletteEntries(state);
  std::vector<int> order;
  // An index outside the table, such as -1, only skips the match by base name; the later choices
  // still apply.
  if (index >= 0 && index <= state.LastEntry()) {
    const std::string base = ToLowerAscii(BeforeLastDot(state.Entries[static_cast<size_t>(index)].Listed));
    for (const int p : palettes)
      if (ToLowerAscii(BeforeLastDot(state.Entries[static_cast<size_t>(p)].Listed)) == base) order.push_back(p);
  }
  // DEFAULT_LEVEL_PALETTE (common/include/palette.h:49 in DXX-Rebirth).
  for (const int p : palettes)
    if (EqualsIgnoreCase(state.Entries[static_cast<size_t>(p)].Listed, "groupa.256")) order.push_back(p);
  // The whole list is appended, so a palette can stand in order more than once: for groupa.pig,
  // groupa.256 comes in through all three steps. That does no harm, as a repeat is reached only
  // when the earlier try failed.
  order.insert(order.end(), palettes.begin(), palettes.end());
  for (const int p : order)
    if (ReadPaletteEntry(state, ui, p, palette)) return true;
  palette.Colours = GreyRampPalette();
  // Cleared because the caller may pass a palette that was filled before; an empty From is what
  // marks the grey ramp.
  palette.From.clear();
  return true;
}

// Each index must be a position in state.Entries. An entry is handled in two passes: the first
// fills named and what, the second decodes and writes what the plan lets through. One item failing
// does not stop the others.
Outcome ExportMedia(AppState& state, Ui& ui, const std::vector<int>& indexes, MediaFormat format,
                    const std::string& paletteName, const std::string& folder, bool replace,
                    std::vector<std::string>& written) {
  Outcome outcome;
  for (const int index : indexes) {
    const std::string entryName = PrintableName(state.Entries[static_cast<size_t>(index)].Listed);
    EntryData data;
    if (!OpenEntryData(data, state, ui, index)) {
      outcome.AddProblem(entryName + ": its data cannot be read");
      continue;
    }
    const ByteSource source = SourceOf(data);
    const std::string head = data.Read(0, 16);
    // The files of this entry, planned together so that two of one name (letter case
    // ignored) never land in one file, and written one by one.
    std::vector<NamedEntry> named;
    // Runs parallel to named: element i describes file i in problem messages. Each push to one
    // needs a push to the other, because step.Index is used for both.
    std::vector<std::string> what;
    std::optional<TextureFile> textures;
    std::optional<AnimFrames> anim;
    std::vector<SoundHeader> sounds;
    std::string error;
    // Animated brushes are tested before texture files, and they leave textures empty. The later
    // steps use that to tell the two kinds of PNG export apart.
    if (format == MediaFormat::Png && IsAnimFile(data.Name(), head)) {
      // An animated brush: each frame through its own palette, as "<entry>-<n>.png".
      anim = data.Size() > MaxAnimBytes ? std::nullopt : ReadAnimBrush(data.Read(0, data.Size()), error);
      // An empty error here stands for the size limit, since ReadAnimBrush was then not called and
      // could not give a reason.
      if (!anim) {
        outcome.AddProblem(entryName + ": " + (error.empty() ? "it is too large to be an animation" : error));
        continue;
      }
      for (size_t i = 0; i < anim->Frames.size(); ++i) {
        named.push_back({static_cast<int>(i), BeforeLastDot(data.Name()) + "-" + std::to_string(i) + ".png"});
        what.push_back("frame " + std::to_string(i));
      }
    } else if (format == MediaFormat::Png) {
      if (!IsTextureFile(data.Name(), head)) {
        outcome.AddProblem(entryName + ": it holds no bitmaps");
        continue;
      }
      textures = ReadTextureFile(source, data.Name(), error);
      if (!textures) {
        outcome.AddProblem(entryName + ": " + error);
        continue;
      }
      for (size_t i = 0; i < textures->Bitmaps.size(); ++i) {
        named.push_back({static_cast<int>(i), BitmapFileStem(textures->Bitmaps[i]) + ".png"});
        what.push_back("bitmap " + textures->Bitmaps[i].Name);
      }
    } else if (format == MediaFormat::Wav) {
      std::vector<std::string> ignored;
      if (IsSoundFile(data.Name(), head)) {
        const auto list = ReadSoundFile(source, data.Name(), ignored, error);
        if (list) sounds = *list;
      } else if (IsTextureFile(data.Name(), head)) {
        textures = ReadTextureFile(source, data.Name(), error);
        if (textures) sounds = textures->Sounds;
      } else {
        error = "it holds no sounds";
      }
      // Covers three cases at once: a sound file or a texture file that could not be read, and an
      // entry that is neither. A file read without error but with an empty list is caught by the
      // next test.
      if (!error.empty()) {
        outcome.AddProblem(entryName + ": " + error);
        continue;
      }
      if (sounds.empty()) {
        outcome.AddProblem(entryName + ": it holds no sounds");
        continue;
      }
      for (size_t i = 0; i < sounds.size(); ++i) {
        named.push_back({static_cast<int>(i), sounds[i].Name + ".wav"});
        what.push_back("sound " + sounds[i].Name);
      }
    } else {
      if (!IsHmpFile(data.Name(), head)) {
        outcome.AddProblem(entryName + ": it is not music (HMP)");
        continue;
      }
      named.push_back({0, BeforeLastDot(data.Name()) + ".mid"});
      what.push_back("its music");
    }

    ChosenPalette palette;
    // Brush frames bring their own palette and sounds need none, so only texture bitmaps ask for
    // one. A failure returns from the whole export instead of going on to the next entry, because
    // the same paletteName would be looked up again for each one.
    if (format == MediaFormat::Png && textures && !ChoosePalette(state, ui, index, paletteName, palette, error)) {
      outcome.AddProblem(error);
      return outcome;
    }
    const std::vector<ExtractionStep> plan = PlanWrites(named, folder, replace, "exported");
    for (size_t k = 0; k < plan.size(); ++k) {
      const ExtractionStep& step = plan[k];
      // The item number comes from the plan's step, not from k: it is the number stored in named,
      // and it indexes named, what, the frames, the bitmaps and the sounds alike.
      const auto item = static_cast<size_t>(step.Index);
      if (!step.Refusal.empty()) {
        // The plan numbers what it refuses as an archive's entries; here they are the
        // bitmaps or sounds of one.
        const size_t colon = step.Refusal.find(": ");
        // Only the part from the first ": " on is kept, behind this entry's own wording; a refusal
        // without one gives the message with no reason.
        outcome.AddProblem(entryName + ": " + what[item] + " is not exported" +
                           (colon == std::string::npos ? "" : step.Refusal.substr(colon)));
        continue;
      }
      std::string bytes;
      if (anim) {
        if (!IndexedPng(anim->Width, anim->Height, anim->Frames[item], anim->Palette, {}, bytes, error)) {
          outcome.AddProblem(entryName + ": frame " + std::to_string(item) + ": " + error);
          continue;
        }
      } else if (format == MediaFormat::Png) {
        const BitmapHeader& h = textures->Bitmaps[item];
        std::vector<uint8_t> pixels;
        if (!DecodeBitmap(source, *textures, item, pixels, error)) {
          outcome.AddProblem(entryName + ": " + error);
          continue;
        }
        std::array<bool, 256> clear{};
        // What the game leaves undrawn: 255 in a transparent bitmap, 254 in a
        // super-transparent one (common/include/fwd-gr.h:40).
        clear[255] = (h.Flags & BitmapFlag::Transparent) != 0;
        clear[254] = (h.Flags & BitmapFlag::SuperTransparent) != 0;
        // A bitmap with no width or no height is reported here, before IndexedPng is asked to make
        // an image of it.
        if (h.Width == 0 || h.Height == 0) {
          outcome.AddProblem(entryName + ": bitmap " + h.Name + " has no pixels");
          continue;
        }
        if (!IndexedPng(h.Width, h.Height, pixels, palette.Colours, clear, bytes, error)) {
          outcome.AddProblem(entryName + ": bitmap " + h.Name + ": " + error);
          continue;
        }
      } else if (format == MediaFormat::Wav) {
        std::vector<uint8_t> samples;
        if (!DecodeSound(source, sounds[item], samples, error)) {
          outcome.AddProblem(entryName + ": " + error);
          continue;
        }
        bytes = WavFile(samples, sounds[item].Rate);
      } else {
        // Tested before the read, because the next step takes the whole entry into memory.
        if (data.Size() > MaxMusicBytes) {
          outcome.AddProblem(entryName + ": it is too large to be music");
          continue;
        }
        const auto midi = HmpToMidi(data.Read(0, data.Size()), error);
        if (!midi) {
          outcome.AddProblem(entryName + ": " + error);
          continue;
        }
        bytes = *midi;
      }
      // An error code that is set means failure, so the name reaches written only after the file
      // has been replaced in full.
      if (const std::error_code failed = ReplaceFile(step.Target, bytes)) {
        outcome.AddProblem(JoinPath(folder, PrintableName(named[item].FileName)) + " could not be written: " +
                           failed.message());
        continue;
      }
      written.push_back(named[item].FileName);
    }
  }
  return outcome;
}

}  // namespace zaltro
