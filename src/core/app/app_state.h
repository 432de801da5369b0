// The state every window and command shares: the open archive's table, the mission
// that belongs to it, and the values that modal windows hand back to their callers.
// One AppState is owned by main (or by a test) and passed by reference.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mission/mission_model.h"

namespace zaltro {

inline constexpr const char* ProgramVersion = "1.3";
inline constexpr const char* ProgramTitle = "Zaltro V1.3";  // title of a message given without one
inline constexpr const char* MainCaption = "Zaltro Hog Editor";
inline constexpr const char* InsideHogMarker = "*hog";
inline constexpr const char* UntitledName = "Untitled.Hog";
inline constexpr const char* ScratchFileName = "ZALTRO.TMP";
inline constexpr const char* SettingsFileName = "ZALTRO.INI";
inline constexpr const char* CompanionLibraryName = "libzaltro.so";
inline constexpr const char* TempPrefix = "ZLT";
inline constexpr const char* LockoutOffSwitch = "VantSkirelBux";

inline constexpr const char* HogSignature = "DHF";
inline constexpr int HogSignatureSize = 3;
inline constexpr int HogNameSize = 13;
inline constexpr int HogHeaderSize = 17;

// One entry of the open archive.
struct HogEntry {
  // The 13 name bytes: as read from the header (NUL padding and any bytes after the
  // first NUL kept), or, for a name the program set, the text cut to 13 bytes and
  // padded with spaces (the writer turns spaces into NULs).
  std::array<char, HogNameSize> Name{};
  int32_t Size = 0;
  // Where the data starts in Source. 64-bit: the format's sizes are 32-bit, but an
  // archive of many entries may be larger than 2 GiB.
  int64_t DataOffset = 0;
  // InsideHogMarker, or the full path of an outside file whose whole content is the data.
  std::string Source;
  // What the entry list shows: the name up to its first NUL for an entry read from a
  // file, or the text the user gave (which may be longer than 13 bytes).
  std::string Listed;

  bool operator==(const HogEntry&) const = default;
};

// What the archive file looked like when it was read, so that a later command can tell
// whether the offsets in the table still describe it.
struct FileStamp {
  bool Valid = false;
  uint64_t Size = 0;
  int64_t MtimeNs = 0;
  int64_t CtimeNs = 0;  // a rewrite that puts the mtime back still moves the ctime
  uint64_t Inode = 0;
  uint64_t Device = 0;
  bool Regular = false;  // a regular file (not a folder, FIFO or device)

  bool operator==(const FileStamp&) const = default;
};

// An exclusive lock on an archive file, held while it is written (see file_io.h).
class ArchiveLock;

struct AppState {
  // The open archive.
  std::vector<HogEntry> Entries;  // exactly LastEntry() + 1 elements
  bool HogChanged = false;
  std::string HogPath = UntitledName;
  FileStamp HogStamp;  // HogPath as it was when the table was read from it
  // A digest of the headers read from HogPath: a file whose stamp changed but whose
  // headers are these is the same archive (touched, or copied back).
  uint64_t HogDigest = 0;
  // The reader found the archive damaged after this many whole entries (-1: not damaged).
  // Such a file is never saved over: what stood after the damage would be lost.
  int HogDamagedAfter = -1;
  // Each outside file as it was when it was added: a save refuses one that changed since.
  std::map<std::string, FileStamp> SourceStamps;
  // Held by a command that writes the archive from the moment it reads it (zaltro-cli);
  // the editor takes it only while it saves.
  std::shared_ptr<ArchiveLock> HogLock;
  // How long a save waits for another program's lock on the archive before it refuses.
  int LockWaitMs = 10000;

  // The mission beside it.
  MissionDocument Mission;
  std::string MissionIndicator = "No";  // the main window's "Mission file:" label

  // Hand-over values of the modal windows.
  std::string PickerText;
  int16_t VersionAnswer = 0;
  std::string OpenDialogDir;
  std::string OpenDialogFile;

  // The main window's own state.
  bool LockoutOn = true;
  std::string OpenPath;
  std::string SavePath;

  // Scratch files this process created; removed at exit.
  std::vector<std::string> TempFiles;

  int LastEntry() const { return static_cast<int>(Entries.size()) - 1; }
};

}  // namespace zaltro
