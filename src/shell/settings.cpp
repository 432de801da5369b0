/*
 * Chooses which INI file holds the preferences, then reads or writes them there key by key through
 * minIni. The path comes from SettingsFilePath and is handed to LoadPreferences and
 * SavePreferences, which use the same section. No state is kept between calls.
 */
#include "shell/settings.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <minIni.h>
#include <unistd.h>

#include "shell/app_state.h"
#include "shell/program_dir.h"
#include "shell/xdg_dirs.h"
#include "ui/paths.h"

namespace zaltro {
namespace {

// minIni reads lines of at most 512 bytes; a value can be no longer than that.
constexpr int ValueBuffer = 512;

std::string GetText(const char* key, const std::string& def, const std::string& file) {
  char buffer[ValueBuffer];
  // A missing key yields def; n is the length copied into the buffer, so zero gives an empty
  // string.
  const int n = ini_gets(PreferencesSection, key, def.c_str(), buffer, ValueBuffer, file.c_str());
  return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace

std::string SettingsFilePath(const std::string& programDir) {
  const std::string beside = JoinPath(programDir, SettingsFileName);
  // With ec passed, exists reports an error as false instead of throwing.
  std::error_code ec;
  const bool fileThere = std::filesystem::exists(beside, ec);
  // An installed program's folder is shared by every user (and writable by root): its
  // settings are per user.
  if (!programDir.empty() && !IsInstalledProgram(programDir) &&
      access(programDir.c_str(), W_OK) == 0 &&
      (!fileThere || access(beside.c_str(), W_OK) == 0))
    return beside;
  // A read-only settings file beside the program also leads here, even when its folder is
  // writable.
  return JoinPath(JoinPath(ConfigHome(), "zaltro"), SettingsFileName);
}

// Missing numbers and the tiled flag keep their values from current, but the paths fall back to
// programDir and the version to "NA", whatever current holds.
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
  // The per-user folder may not exist before the first save. The error is not examined here:
  // without a folder the writes below fail and make the result false.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  const char* f = file.c_str();
  bool ok = true;
  // Unlike &&, &= still runs every later write after one fails, so false can mean a partly updated
  // file.
  ok &= ini_puts(PreferencesSection, "X", std::to_string(prefs.X).c_str(), f) != 0;
  ok &= ini_puts(PreferencesSection, "Y", std::to_string(prefs.Y).c_str(), f) != 0;
  ok &= ini_puts(PreferencesSection, "Width", std::to_string(prefs.Width).c_str(), f) != 0;
  ok &= ini_puts(PreferencesSection, "Height", std::to_string(prefs.Height).c_str(), f) != 0;
  ok &= ini_puts(PreferencesSection, "Tiled Background", prefs.Tiled ? "1" : "0", f) != 0;
  ok &= ini_puts(PreferencesSection, "OpenPath", prefs.OpenPath.c_str(), f) != 0;
  ok &= ini_puts(PreferencesSection, "SavePath", prefs.SavePath.c_str(), f) != 0;
  // Stamps the running program's version; prefs.Version is not written.
  ok &= ini_puts(PreferencesSection, "Version", ProgramVersion, f) != 0;
  return ok;
}

}  // namespace zaltro
