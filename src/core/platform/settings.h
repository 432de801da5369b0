// The settings file ZALTRO.INI, section "Preferences": the main window's position and
// size (in twips), the background choice, the folders of the open and save-as dialogs and the
// version that wrote the file. Read once at start, written once at close; a missing or
// unwritable file is never reported.
#pragma once

#include <string>

namespace zaltro {

inline constexpr const char* SettingsFileName = "ZALTRO.INI";

inline constexpr const char* PreferencesSection = "Preferences";
inline constexpr int DefaultWindowLeftTwips = 1905;
inline constexpr int DefaultWindowTopTwips = 2040;
// The main window's design size: its size on a first run and the least it can be made.
inline constexpr int DefaultWindowWidthTwips = 7725;
inline constexpr int DefaultWindowHeightTwips = 4320;

struct Preferences {
  int X = DefaultWindowLeftTwips;  // window's left edge, twips
  int Y = DefaultWindowTopTwips;   // window's top edge, twips
  int Width = DefaultWindowWidthTwips;    // the window's size, twips
  int Height = DefaultWindowHeightTwips;
  bool Tiled = true;
  std::string OpenPath;
  std::string SavePath;
  std::string Version = "NA";  // as read; what is written is always ProgramVersion
};

// Where the file lives: in the program's folder when that folder (and a file already
// there) can be written, otherwise $XDG_CONFIG_HOME/zaltro/ZALTRO.INI (~/.config when
// XDG_CONFIG_HOME is unset or relative).
std::string SettingsFilePath(const std::string& programDir);

// Reads the file. X, Y, Width, Height and Tiled default to what current holds; the folders default to
// programDir; Version to "NA". Numbers may carry leading blanks.
Preferences LoadPreferences(const std::string& file, const Preferences& current,
                            const std::string& programDir);

// Writes the keys in order (X, Y, Width, Height, Tiled Background, OpenPath, SavePath,
// Version = ProgramVersion); keys present are replaced in place, every other line is kept. Creates
// the file's folder when needed. False when any key could not be written.
bool SavePreferences(const std::string& file, const Preferences& prefs);

}  // namespace zaltro
