#include "archive/music_files.h"

#include <vector>

#include "archive/media_source.h"
#include "archive/entry_types.h"
#include "platform/paths.h"

// The rules below follow DXX-Rebirth's common/misc/hmp.cpp (github dxx-rebirth/dxx-rebirth;
// lines as of commit b86072941288).

namespace zaltro {

namespace {

constexpr size_t TracksAt = 0x30, TempoAt = 0x38, FirstTrackAt = 0x308;
constexpr int MaxTracks = 32;  // HMP_TRACKS

void Be32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

struct Track {
  size_t Start = 0;
  size_t Length = 0;
};

// hmp_open (hmp.cpp:55-117): each track is 12 bytes of header, of which the second int32
// is the length including them, then its events.
bool ReadTracks(const std::string& b, int count, std::vector<Track>& tracks, std::string& error) {
  size_t at = FirstTrackAt;
  for (int i = 0; i < count; ++i) {
    if (b.size() < at + 12) {
      error = "track " + std::to_string(i) + " lies past the end of the file";
      return false;
    }
    const uint32_t chunk = Le32(b, at + 4);
    if (chunk < 12 || chunk - 12 > b.size() - at - 12) {
      error = "track " + std::to_string(i) + " says it is " + std::to_string(chunk) +
              " bytes long, which " + (chunk < 12 ? "is shorter than its header" : "runs past the end of the file");
      return false;
    }
    tracks.push_back({at + 12, chunk - 12});
    at += chunk;
  }
  return true;
}

// hmptrk2mid (hmp.cpp:600-671): HMP delta times keep their 7-bit groups low first and mark
// the last with the high bit; MIDI wants them high first with the high bit on all but the
// last. Channel messages get their running status back; meta events are copied.
bool ConvertTrack(const std::string& b, const Track& t, int number, std::string& out, std::string& error) {
  const size_t end = t.Start + t.Length;
  auto fail = [&](const std::string& what, size_t at) {
    error = "track " + std::to_string(number) + ", byte " + std::to_string(at - t.Start) + ": " + what;
    return false;
  };
  unsigned lastStatus = 0;
  size_t p = t.Start;
  while (p < end) {
    // The delta: up to four groups, the last one marked.
    size_t groups = 0;
    while (p + groups < end && !(U8(b, p + groups) & 0x80)) {
      if (++groups == 4) return fail("a delta time longer than four bytes", p);
    }
    if (p + groups >= end) return fail("the track ends inside a delta time", p);
    for (size_t k = 0; k <= groups; ++k) {
      unsigned v = U8(b, p + groups - k) & 0x7f;
      if (k != groups) v |= 0x80;
      out += static_cast<char>(v);
    }
    p += groups + 1;
    if (p >= end) return fail("the track ends after a delta time", p);
    const unsigned status = U8(b, p);
    if (status == 0xff) {
      if (p + 3 > end || U8(b, p + 2) > end - p - 3) return fail("a meta event runs past the end of the track", p);
      const size_t size = 3 + U8(b, p + 2);
      out.append(b, p, size);
      if (U8(b, p + 1) == 0x2f) return true;  // end of track
      // The engine's loop does not step over a meta event here, so any but the end of a
      // track sends it reading the event's own bytes as events; the event is stepped over,
      // and, as a meta event ends running status in a MIDI file, the next message states
      // its status again.
      p += size;
      lastStatus = 0;
      continue;
    }
    size_t dataBytes = 0;
    switch (status & 0xf0) {
      case 0x80: case 0x90: case 0xa0: case 0xb0: case 0xe0: dataBytes = 2; break;
      case 0xc0: case 0xd0: dataBytes = 1; break;
      default:
        return fail(status < 0x80 ? "a data byte where an event should start"
                                  : "a system event, which the game does not read",
                    p);
    }
    if (dataBytes >= end - p) return fail("the track ends inside an event", p);
    if (status != lastStatus) out += static_cast<char>(status);
    out.append(b, p + 1, dataBytes);
    p += 1 + dataBytes;
    lastStatus = status;
  }
  return true;
}

}  // namespace

bool IsHmpFile(const std::string& name, const std::string& head) {
  return head.compare(0, 8, "HMIMIDIP") == 0 || EntryKindOf(name) == EntryKind::Music;
}

std::optional<HmpSummary> ReadHmpHeader(const std::string& b, std::string& error) {
  if (b.compare(0, 8, "HMIMIDIP") != 0) {
    error = "it does not start as music (HMIMIDIP)";
    return std::nullopt;
  }
  if (b.size() < FirstTrackAt) {
    error = "it ends inside its header";
    return std::nullopt;
  }
  const auto tracks = static_cast<int32_t>(Le32(b, TracksAt));
  if (tracks < 1 || tracks > MaxTracks) {
    error = "it says it has " + std::to_string(tracks) + " tracks; the game plays 1 to 32";
    return std::nullopt;
  }
  return HmpSummary{tracks, static_cast<int32_t>(Le32(b, TempoAt))};
}

std::optional<std::string> HmpToMidi(const std::string& b, std::string& error) {
  const auto header = ReadHmpHeader(b, error);
  if (!header) return std::nullopt;
  std::vector<Track> tracks;
  if (!ReadTracks(b, header->Tracks, tracks, error)) return std::nullopt;
  // hmp2mid (hmp.cpp:690-720): format 1, as many tracks as the HMP (its track 0 gives way to
  // a tempo track of 1,605,632 us a quarter), and a division of the HMP's tempo x 1.6 as a
  // 16-bit field.
  std::string out = "MThd";
  Be32(out, 6);
  out += std::string("\0\1", 2);
  out += static_cast<char>((header->Tracks >> 8) & 0xff);
  out += static_cast<char>(header->Tracks & 0xff);
  const auto division = static_cast<uint16_t>(static_cast<int64_t>(header->Tempo * 1.6));
  out += static_cast<char>(division >> 8);
  out += static_cast<char>(division & 0xff);
  out += std::string("MTrk\0\0\0\x0b\0\xff\x51\x03\x18\x80\x00\0\xff\x2f\0", 19);
  for (int i = 1; i < header->Tracks; ++i) {
    out += "MTrk";
    const size_t lengthAt = out.size();
    out += std::string(4, '\0');
    if (!ConvertTrack(b, tracks[static_cast<size_t>(i)], i, out, error)) return std::nullopt;
    const auto length = static_cast<uint32_t>(out.size() - lengthAt - 4);
    std::string be;
    Be32(be, length);
    out.replace(lengthAt, 4, be);
  }
  return out;
}

}  // namespace zaltro
