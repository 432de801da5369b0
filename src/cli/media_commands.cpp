// info and export --as: what an entry holds, and its pictures, sounds and music as files.
#include "cli/commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include <unistd.h>

#include "app/hog_commands.h"
#include "app/media_commands.h"
#include "archive/anim_files.h"
#include "archive/font_files.h"
#include "archive/level_file.h"
#include "archive/music_files.h"
#include "archive/safe_names.h"
#include "archive/sound_files.h"
#include "archive/texture_files.h"
#include "cli/command_support.h"
#include "cli/json_text.h"

namespace zaltro::cli {

namespace fs = std::filesystem;

namespace {

// The precision comes from the argument through "%.*f", so Fixed(1.5, 3) gives "1.500". snprintf
// cuts the text at 63 characters rather than overrun the buffer.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A table row: the cells padded to the widths, two spaces apart, the last one as it is.
std::string Row(const std::vector<std::string>& cells, const std::vector<size_t>& widths) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    line += cells[i];
    // widths[i] is read only for a cell that has another after it, so widths may be one entry
    // shorter than cells. A cell wider than its column pushes the rest of the row right and is not
    // cut: at width 5, "12" gets 3 + 2 spaces, while "1234567" gets just the 2. Widths count
    // bytes, not characters.
    if (i + 1 < cells.size()) line += std::string(widths[i] > cells[i].size() ? widths[i] - cells[i].size() : 0, ' ') + "  ";
  }
  return line;
}

// Gives a JSON array, with names in the order listed here whatever the bit values are. A bit that
// is not in the list is left out without notice.
std::string FlagNames(uint8_t flags) {
  std::vector<std::string> names;
  for (auto [bit, name] : {std::pair{BitmapFlag::Transparent, "transparent"},
                           std::pair{BitmapFlag::SuperTransparent, "super-transparent"},
                           std::pair{BitmapFlag::NoLighting, "no-lighting"}, std::pair{BitmapFlag::Rle, "rle"},
                           std::pair{BitmapFlag::RleBig, "rle-big"}})
    if (flags & bit) names.push_back(name);
  return JsonStrings(names);
}

// Appends to out for both sound files and texture files that carry sounds. The JSON form starts
// with a comma and leaves the enclosing object open, so the caller must already have written a
// member and must close the object itself.
void SoundRows(const std::vector<SoundHeader>& sounds, bool json, std::string& out) {
  if (json) {
    out += ",\"sounds\":[";
    for (size_t i = 0; i < sounds.size(); ++i) {
      const SoundHeader& s = sounds[i];
      if (i) out += ',';
      // The cast makes the division a floating-point one: a length of 5512 at a rate of 11025
      // comes out as "0.500" seconds here and as "0.50" in the table.
      out += "\n{\"index\":" + std::to_string(i) + ",\"name\":" + JsonString(s.Name) +
             ",\"length\":" + std::to_string(s.Length) + ",\"rate\":" + std::to_string(s.Rate) +
             ",\"seconds\":" + Fixed(static_cast<double>(s.Length) / s.Rate, 3) +
             ",\"adpcm\":" + (s.Adpcm ? "true" : "false") + "}";
    }
    out += "]";
    return;
  }
  // Four widths serve five columns, since Row never pads the last cell.
  const std::vector<size_t> widths = {5, 8, 8, 5};
  out += Row({"index", "name", "length", "rate", "seconds"}, widths) + "\n";
  for (size_t i = 0; i < sounds.size(); ++i) {
    const SoundHeader& s = sounds[i];
    out += Row({std::to_string(i), Escaped(s.Name, CharsetFor(STDOUT_FILENO)), std::to_string(s.Length), std::to_string(s.Rate),
                Fixed(static_cast<double>(s.Length) / s.Rate, 2)},
               widths) +
           "\n";
  }
}

}  // namespace

// Picks a kind for the entry, then lets one branch build the whole summary in out and collect
// complaints in problems. A branch that cannot read the entry says so and returns at once. Nothing
// reaches c.Out before the end, so such a return leaves no half-written JSON or table behind.
int InfoCommand(Context& c, const std::string& archive, const std::string& entryName, bool json) {
  int index = -1;
  int status = LoadAndFind(c, archive, entryName, index);
  // A negative index means there is no entry to describe, and status says why. With an entry
  // found, status is still kept, because it becomes the exit code if no problem turns up later.
  if (index < 0) return status;
  EntryData data;
  if (!OpenEntryData(data, c.State, c.Ui, index)) return ExitProblems;
  const std::string name = data.Name();
  // The escaped name is for text meant to be read, in the character set of standard output. The
  // JSON takes the raw name through JsonString instead, so that it is not escaped twice.
  const std::string shown = Escaped(name, CharsetFor(STDOUT_FILENO));
  const std::string head = data.Read(0, 4096);
  const ByteSource source = SourceOf(data);
  // The JSON object stays open here: each branch appends members that begin with a comma, and the
  // closing brace is added after the last branch.
  std::string out = json ? "{\"entry\":" + JsonString(name) + ",\"size\":" + std::to_string(data.Size()) : "";
  std::vector<std::string> problems;
  std::string error;
  const ViewKind kind = ViewKindFor(name, head);
  if (kind == ViewKind::Textures) {
    const auto t = ReadTextureFile(source, name, error);
    if (!t) {
      c.Ui.Say(shown + ": " + error);
      return ExitProblems;
    }
    // These do not stop the listing. They are reported after it and turn the exit code into
    // ExitProblems.
    problems = t->Problems;
    const bool pog = t->Layout == TextureLayout::Pog;
    if (json) {
      out += ",\"kind\":\"textures\",\"variant\":" + JsonString(t->Variant) + ",\"bitmaps\":[";
      for (size_t i = 0; i < t->Bitmaps.size(); ++i) {
        const BitmapHeader& b = t->Bitmaps[i];
        if (i) out += ',';
        // A negative Frame stands for no frame number and is written as null.
        out += "\n{\"index\":" + std::to_string(i) + ",\"name\":" + JsonString(b.Name) +
               ",\"frame\":" + (b.Frame < 0 ? "null" : std::to_string(b.Frame)) +
               ",\"width\":" + std::to_string(b.Width) + ",\"height\":" + std::to_string(b.Height) +
               ",\"flags\":" + FlagNames(b.Flags) + ",\"avg_color\":" + std::to_string(b.AvgColour) +
               (pog ? ",\"replaces\":" + std::to_string(b.Replaces) : "") + "}";
      }
      out += "]";
      if (!t->Sounds.empty()) SoundRows(t->Sounds, true, out);
    } else {
      out += shown + ": " + t->Variant + ", " + std::to_string(t->Bitmaps.size()) +
             (t->Bitmaps.size() == 1 ? " bitmap" : " bitmaps");
      if (!t->Sounds.empty()) out += ", " + std::to_string(t->Sounds.size()) + (t->Sounds.size() == 1 ? " sound" : " sounds");
      out += "\n";
      // Five widths fit both layouts. Without the "replaces" column "avg" is last and its width
      // goes unused; with it, "avg" is padded to 3 like any other inner column.
      const std::vector<size_t> widths = {5, 11, 9, 12, 3};
      std::vector<std::string> title = {"index", "name", "size", "flags", "avg"};
      if (pog) title.push_back("replaces");
      out += Row(title, widths) + "\n";
      for (size_t i = 0; i < t->Bitmaps.size(); ++i) {
        const BitmapHeader& b = t->Bitmaps[i];
        std::vector<std::string> cells = {std::to_string(i), Escaped(b.Name, CharsetFor(STDOUT_FILENO)),
                                          std::to_string(b.Width) + "x" + std::to_string(b.Height),
                                          BitmapFlagText(b.Flags), std::to_string(b.AvgColour)};
        if (pog) cells.push_back(std::to_string(b.Replaces));
        out += Row(cells, widths) + "\n";
      }
      if (!t->Sounds.empty()) SoundRows(t->Sounds, false, out);
    }
  } else if (kind == ViewKind::Sounds) {
    const auto sounds = ReadSoundFile(source, name, problems, error);
    if (!sounds) {
      c.Ui.Say(shown + ": " + error);
      return ExitProblems;
    }
    if (json) out += ",\"kind\":\"sounds\"";
    else out += shown + ": sound file, " + std::to_string(sounds->size()) + (sounds->size() == 1 ? " sound\n" : " sounds\n");
    SoundRows(*sounds, json, out);
  } else if (kind == ViewKind::Palette) {
    // One byte more than a palette file is asked for, so that a longer entry does not pass for one
    // of exactly the right size, and a huge one is still not read whole.
    const std::string bytes = data.Read(0, std::min<int64_t>(data.Size(), PaletteFileSize + 1));
    if (bytes.size() < 768) {
      c.Ui.Say(shown + ": a palette holds 768 bytes of colours; this entry has " + std::to_string(bytes.size()));
      return ExitProblems;
    }
    // An entry with at least 768 bytes but no usable fade tables is still summarised, with 0 fade
    // levels, and the problem added here makes the command end with ExitProblems.
    const bool fades = DecodeFadeTables(bytes).has_value();
    if (!fades)
      problems.push_back("the game reads a palette file only when it is exactly " + std::to_string(PaletteFileSize) +
                         " bytes; this one it would read as all black");
    if (json) {
      out += ",\"kind\":\"palette\",\"fade_levels\":" + std::to_string(fades ? FadeLevels : 0);
    } else {
      out += shown + ": palette, 256 colours" +
             (fades ? ", " + std::to_string(FadeLevels) + " fade levels" : std::string(", no fade tables")) + "\n";
    }
  } else if (kind == ViewKind::Font) {
    const std::string bytes = data.Read(0, std::min<int64_t>(data.Size(), MaxFontBytes));
    // For an oversized entry ReadFont is never called and error stays empty; the message below
    // relies on that to tell "too large" from a failed read.
    const auto f = data.Size() > MaxFontBytes ? std::nullopt : ReadFont(bytes, error);
    if (!f) {
      c.Ui.Say(shown + ": " + (error.empty() ? "it is too large to be a font" : error));
      return ExitProblems;
    }
    std::vector<std::string> flags;
    if (f->Flags & FontFlag::Colour) flags.push_back("color");
    if (f->Flags & FontFlag::Proportional) flags.push_back("proportional");
    if (f->Flags & FontFlag::Kerned) flags.push_back("kerned");
    if (json) {
      out += ",\"kind\":\"font\",\"width\":" + std::to_string(f->Width) + ",\"height\":" + std::to_string(f->Height) +
             ",\"flags\":" + JsonStrings(flags) + ",\"baseline\":" + std::to_string(f->Baseline) +
             ",\"first\":" + std::to_string(f->MinChar) + ",\"last\":" + std::to_string(f->MaxChar) + ",\"glyphs\":[";
      for (size_t i = 0; i < f->Glyphs.size(); ++i) {
        if (i) out += ',';
        out += "{\"char\":" + std::to_string(f->Glyphs[i].Character) +
               ",\"width\":" + std::to_string(f->Glyphs[i].Width) + "}";
      }
      out += "]";
    } else {
      // The text form says "mono" when the colour flag is missing, while the JSON just lacks
      // "color". A font with only the proportional flag reads ", mono, proportional".
      std::string kinds;
      for (const std::string& k : flags) kinds += ", " + k;
      out += shown + ": font, " + std::to_string(f->Width) + "x" + std::to_string(f->Height) +
             (f->Flags & FontFlag::Colour ? "" : ", mono") + kinds + ", characters " + std::to_string(f->MinChar) +
             "-" + std::to_string(f->MaxChar) + ", baseline " + std::to_string(f->Baseline) + "\n";
    }
  } else if (kind == ViewKind::Music) {
    // An oversized entry is not loaded, and an empty string goes to the header reader in its
    // place. The message below therefore tests the size again, since error would only describe the
    // empty string.
    const auto bytes = data.Size() > MaxMusicBytes ? std::string() : data.Read(0, data.Size());
    const auto header = ReadHmpHeader(bytes, error);
    const auto midi = header ? HmpToMidi(bytes, error) : std::nullopt;
    if (!header) {
      c.Ui.Say(shown + ": " + (data.Size() > MaxMusicBytes ? "it is too large to be music" : error));
      return ExitProblems;
    }
    // A readable header is enough for a summary. If the conversion fails, its error becomes a
    // problem and midi_size is null.
    if (!midi) problems.push_back(error);
    if (json)
      out += ",\"kind\":\"music\",\"tracks\":" + std::to_string(header->Tracks) +
             ",\"tempo\":" + std::to_string(header->Tempo) +
             ",\"midi_size\":" + (midi ? std::to_string(midi->size()) : "null");
    else
      out += shown + ": HMP music, " + std::to_string(header->Tracks) + " tracks, tempo " +
             std::to_string(header->Tempo) + (midi ? ", " + std::to_string(midi->size()) + " bytes as MIDI" : "") + "\n";
  } else if (kind == ViewKind::Frames) {
    // As with fonts, the size is checked before the read, and an empty error below means the entry
    // was too large.
    const auto anim = data.Size() > MaxAnimBytes ? std::nullopt : ReadAnimBrush(data.Read(0, data.Size()), error);
    if (!anim) {
      c.Ui.Say(shown + ": " + (error.empty() ? "it is too large to be an animation" : error));
      return ExitProblems;
    }
    if (json)
      out += ",\"kind\":\"animation\",\"width\":" + std::to_string(anim->Width) + ",\"height\":" +
             std::to_string(anim->Height) + ",\"frames\":" + std::to_string(anim->Frames.size());
    else
      out += shown + ": animation, " + std::to_string(anim->Frames.size()) + " frames of " +
             std::to_string(anim->Width) + "x" + std::to_string(anim->Height) + "\n";
  } else if (kind == ViewKind::Level) {
    // A level is a megabyte or two; one far larger is no level the game loads.
    constexpr int64_t kMostRead = 64 << 20;
    // The limit is 67,108,864 bytes, and an entry of exactly that size is still accepted. The
    // check has to come first because the read below brings the whole entry into memory.
    if (data.Size() > kMostRead) {
      c.Ui.Say(shown + ": it is too large to be a level");
      return ExitProblems;
    }
    // There is no failure value to test here: what is wrong with the level arrives in Issues,
    // where Problem separates a real problem from a warning.
    const LevelSummary level = ReadLevel(data.Read(0, data.Size()), name);
    bool refused = false;
    for (const FileIssue& issue : level.Issues) refused = refused || issue.Problem;
    if (json) {
      // JSON keys must be strings, so the ids are quoted; the map yields them in ascending order.
      // Two of id 3 and one of id 7 give {"3":2,"7":1}. A size above 1 means something follows the
      // opening brace, so a comma is due.
      const auto counts = [](const std::map<int, uint32_t>& ids) {
        std::string o = "{";
        for (const auto& [id, n] : ids) {
          if (o.size() > 1) o += ',';
          o += JsonString(std::to_string(id));
          o += ':';
          o += std::to_string(n);
        }
        return o + "}";
      };
      std::string textures = "[";
      for (const int t : level.Textures) {
        if (textures.size() > 1) textures += ',';
        textures += std::to_string(t);
      }
      std::string issues = "[";
      for (const FileIssue& issue : level.Issues)
        issues += std::string(issues.size() > 1 ? "," : "") + "{\"level\":" +
                  (issue.Problem ? "\"problem\"" : "\"warning\"") + ",\"kind\":" + JsonString(issue.Kind) +
                  ",\"text\":" + JsonString(issue.Text) +
                  (issue.Record >= 0 ? ",\"record\":" + std::to_string(issue.Record) : "") + "}";
      out += ",\"kind\":\"level\",\"game\":" + JsonString(LevelGameName(level.Game)) +
             ",\"version\":" + std::to_string(level.Version) + ",\"name\":" + JsonString(level.LevelName) +
             ",\"palette\":" + JsonString(level.Palette) + ",\"vertices\":" + std::to_string(level.Vertices) +
             ",\"segments\":" + std::to_string(level.Segments) + ",\"game_version\":" +
             std::to_string(level.GameVersion) + ",\"objects\":" + std::to_string(level.Objects) +
             ",\"walls\":" + std::to_string(level.Walls) + ",\"triggers\":" + std::to_string(level.Triggers) +
             ",\"matcens\":" + std::to_string(level.Matcens) + ",\"player_starts\":" +
             std::to_string(level.PlayerStarts) + ",\"coop_starts\":" + std::to_string(level.CoopStarts) +
             ",\"reactors\":" + std::to_string(level.Reactors) + ",\"hostages\":" +
             std::to_string(level.Hostages) + ",\"robots\":" + counts(level.RobotsById) +
             ",\"powerups\":" + counts(level.PowerupsById) + ",\"textures\":" + textures + "]" +
             ",\"issues\":" + issues + "]";
      // Only the JSON form passes these on to problems, and warnings stay in "issues" alone. The
      // text form sets just the exit code through refused.
      for (const FileIssue& issue : level.Issues)
        if (issue.Problem) problems.push_back(issue.Text);
    } else {
      // No newline is added after the summary text, unlike in the other branches.
      out += shown + ": " + LevelSummaryText(level);
      if (refused) status = ExitProblems;
    }
  } else {
    c.Ui.Say(shown + ": no summary for this kind of entry (bitmaps, sounds, palettes, fonts, music, "
                     "animations and levels have one)");
    return ExitProblems;
  }
  if (json) {
    out += ",\"problems\":" + JsonStrings(problems) + "}\n";
  }
  c.Out << out;
  // The problems are also said through c.Ui in JSON mode, apart from the document written to
  // c.Out.
  for (const std::string& p : problems) c.Ui.Say(shown + ": " + p);
  return problems.empty() ? status : ExitProblems;
}

int ExportMediaCommand(Context& c, const std::string& archive, const std::vector<std::string>& entries,
                       const std::string& as, const std::string& palette, const std::string& dir) {
  const std::string target = Absolute(dir.empty() ? "." : dir);
  int status = Load(c, archive);
  // Only ExitUsage ends the command here. Any other status is carried along, and Worse merges it
  // with what happens later.
  if (status == ExitUsage) return status;
  std::vector<int> indexes;
  // A name that is not found costs the exit code but not the other entries. A name given twice is
  // put in the list twice.
  for (const std::string& e : entries) {
    const int index = FindListedName(c.State, e);
    if (index < 0) {
      c.Ui.Say("no entry is named " + PrintableName(e));
      status = Worse(status, ExitProblems);
    } else {
      indexes.push_back(index);
    }
  }
  std::error_code error;
  // The result is not tested here because the check below decides. That check sets error anew, so
  // the message gives its reason, not the one from creating the folder.
  fs::create_directories(target, error);
  if (!fs::is_directory(target, error)) {
    c.Ui.Say(target + " is not a folder" + (error ? ": " + error.message() : ""));
    return ExitUsage;
  }
  // Anything other than "png" or "wav" is taken as MIDI, so the caller must have checked the value
  // of as.
  const MediaFormat format = as == "png" ? MediaFormat::Png : as == "wav" ? MediaFormat::Wav : MediaFormat::Midi;
  std::vector<std::string> written;
  const Outcome outcome = ExportMedia(c.State, c.Ui, indexes, format, palette, target, c.Force, written);
  // Files that were written are reported whatever the outcome, so a partly failed export still
  // names what it produced.
  for (const std::string& w : written) Written(c, w);
  return Worse(status, Report(c, outcome));
}

}  // namespace zaltro::cli
