#include "platform/settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include <minIni.h>
#include <unistd.h>

#include "platform/program_dir.h"
#include "platform/xdg_dirs.h"
#include "platform/paths.h"

namespace zaltro {
namespace {

// minIni reads lines of at most 512 bytes; a value can be no longer than that.
constexpr int ValueBuffer = 512;

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The value of key as it stands on its line, after "=" and blanks, up to the trailing
// blanks; nothing when the file, the section or the key is missing. Found as minIni finds
// it: the first such key of the first such section, names compared without case.
std::optional<std::string> RawValue(const std::string& file, const char* key) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  bool inSection = false;
  std::string line;
  while (std::getline(in, line)) {
    const std::string t = TrimBlanks(line);
    if (!t.empty() && t.front() == '[') {
      if (inSection) return std::nullopt;
      const auto close = t.rfind(']');
      inSection = close != std::string::npos &&
                  EqualsIgnoreCase(TrimBlanks(t.substr(1, close - 1)), PreferencesSection);
      continue;
    }
    if (!inSection || t.empty() || t.front() == ';' || t.front() == '#') continue;
    auto sep = t.find('=');
    if (sep == std::string::npos) sep = t.find(':');
    if (sep == std::string::npos || !EqualsIgnoreCase(TrimBlanks(t.substr(0, sep)), key)) continue;
    return TrimBlanks(t.substr(sep + 1));
  }
  return std::nullopt;
}

// A text value. The program writes a value holding ";" or "#" in quotes (minIni does, and
// minIni reads it back); a value written by hand without quotes is read whole, as the
// profile functions of the original platform did: "/home/me/games#2" is a folder's name,
// not a name and a comment.
std::string GetText(const char* key, const std::string& def, const std::string& file) {
  const std::optional<std::string> raw = RawValue(file, key);
  if (!raw) return def;
  if (!raw->empty() && raw->front() == '"') {
    char buffer[ValueBuffer];
    const int n = ini_gets(PreferencesSection, key, def.c_str(), buffer, ValueBuffer, file.c_str());
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  }
  return raw->substr(0, ValueBuffer - 1);
}

}  // namespace

std::string SettingsFilePath(const std::string& programDir) {
  const std::string beside = JoinPath(programDir, SettingsFileName);
  std::error_code ec;
  const bool fileThere = std::filesystem::exists(beside, ec);
  // An installed program's folder is shared by every user (and writable by root): its
  // settings are per user.
  if (!programDir.empty() && !IsInstalledProgram(programDir) &&
      access(programDir.c_str(), W_OK) == 0 &&
      (!fileThere || access(beside.c_str(), W_OK) == 0))
    return beside;
  return JoinPath(JoinPath(ConfigHome(), "zaltro"), SettingsFileName);
}

Preferences LoadPreferences(const std::string& file, const Preferences& current,
                            const std::string& programDir) {
  Preferences p = current;
  const char* f = file.c_str();
  p.X = static_cast<int>(ini_getl(PreferencesSection, "X", current.X, f));
  p.Y = static_cast<int>(ini_getl(PreferencesSection, "Y", current.Y, f));
  p.Width = static_cast<int>(ini_getl(PreferencesSection, "Width", current.Width, f));
  p.Height = static_cast<int>(ini_getl(PreferencesSection, "Height", current.Height, f));
  p.Tiled = ini_getl(PreferencesSection, "Tiled Background", current.Tiled ? 1 : 0, f) != 0;
  p.OpenPath = GetText("OpenPath", programDir, file);
  p.SavePath = GetText("SavePath", programDir, file);
  p.Version = GetText("Version", "NA", file);
  return p;
}

bool SavePreferences(const std::string& file, const Preferences& prefs) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  const char* f = file.c_str();
  bool ok = true;
  ok &= ini_puts(PreferencesSection, "X", std::to_string(prefs.X).c_str(), f) != 0;
  ok &= ini_puts(PreferencesSection, "Y", std::to_string(prefs.Y).c_str(), f) != 0;
  ok &= ini_puts(PreferencesSection, "Width", std::to_string(prefs.Width).c_str(), f) != 0;
  ok &= ini_puts(PreferencesSection, "Height", std::to_string(prefs.Height).c_str(), f) != 0;
  ok &= ini_puts(PreferencesSection, "Tiled Background", prefs.Tiled ? "1" : "0", f) != 0;
  ok &= ini_puts(PreferencesSection, "OpenPath", prefs.OpenPath.c_str(), f) != 0;
  ok &= ini_puts(PreferencesSection, "SavePath", prefs.SavePath.c_str(), f) != 0;
  ok &= ini_puts(PreferencesSection, "Version", ProgramVersion, f) != 0;
  return ok;
}

}  // namespace zaltro
