#include "platform/association.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <minIni.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_io.h"
#include "platform/paths.h"

extern char** environ;

namespace zaltro {
namespace {

namespace fs = std::filesystem;

// The program found on PATH, "" when it is not there.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    if (!dir.empty() && dir[0] == '/') {
      const std::string candidate = JoinPath(dir, name);
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string_view::npos) return "";
    rest.remove_prefix(colon + 1);
  }
}

// Runs program with args, output to /dev/null, and waits for it.
void RunQuietly(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

bool NeedsQuoting(const std::string& s) {
  for (const unsigned char c : s)
    if (c <= ' ' || std::string_view("\"'\\><~|&;$*?#()`").find(static_cast<char>(c)) !=
                        std::string_view::npos)
      return true;
  return s.empty();
}

// The whole file, "" when it cannot be read.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A key's value in a file of the desktop-entry form (groups, key=value lines, "#"
// comments), as mimeapps.list is; "" when it is missing. minIni cannot read these
// values: it takes the ";" that separates their items for the start of a comment.
std::string KeyFileValue(const std::string& file, const std::string& group, const std::string& key) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  bool inGroup = false;
  const auto trim = [](std::string t) {
    const size_t first = t.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return t.substr(first, t.find_last_not_of(" \t\r") - first + 1);
  };
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inGroup = line == "[" + group + "]";
      continue;
    }
    const size_t equals = line.find('=');
    if (inGroup && equals != std::string::npos && trim(line.substr(0, equals)) == key)
      return trim(line.substr(equals + 1));
  }
  return "";
}

// Whether a desktop file's Exec value starts <programDir>/zaltro. Beside the exact text
// this program writes, an unquoted program path counts when it names the same file (/bin
// and /usr/bin are one folder on most systems), and a bare name when PATH finds it there.
bool ExecStartsProgram(const std::string& exec, const std::string& programDir) {
  if (exec.empty()) return false;
  if (exec == ExecValue(programDir)) return true;
  std::string program = exec.substr(0, exec.find(' '));
  if (program.empty() || program.find_first_of("\"'\\%") != std::string::npos) return false;
  if (program.find('/') == std::string::npos) program = FindOnPath(program);
  std::error_code ec;
  return !program.empty() && fs::equivalent(program, JoinPath(programDir, "zaltro"), ec);
}

void MakeDefault() {
  std::error_code ec;
  const std::string list = MimeAppsListPath();
  fs::create_directories(fs::path(list).parent_path(), ec);
  ini_puts("Default Applications", HogMimeType, DesktopFileName, list.c_str());
}

// Rebuilds the caches of what was written, with the tools that are installed.
void RunTools(bool mime, bool desktop) {
  const std::pair<bool, const char*> tools[] = {{mime, "update-mime-database"},
                                                {desktop, "update-desktop-database"}};
  const std::string folders[] = {DataHome() + "/mime", DataHome() + "/applications"};
  for (size_t i = 0; i < 2; ++i) {
    if (!tools[i].first) continue;
    if (const std::string tool = FindOnPath(tools[i].second); !tool.empty())
      RunQuietly(tool, {folders[i]});
  }
}

}  // namespace

bool WriteWhole(const std::string& path, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return !ReplaceFile(path, text, 0644);
}

std::string MimePackageXml() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <mime-type type=\"application/x-descent-hog\">\n"
         "    <comment>Descent HOG file</comment>\n"
         "    <glob pattern=\"*.hog\"/>\n"
         "    <glob pattern=\"*.HOG\"/>\n"
         "    <magic priority=\"50\">\n"
         "      <match type=\"string\" offset=\"0\" value=\"DHF\"/>\n"
         "    </magic>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

std::string DesktopEntryText(const std::string& execValue) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Zaltro\n"
         "GenericName=Descent HOG editor\n"
         "Comment=Edit the HOG archives and mission files of Descent 1 and 2\n"
         "Exec=" + execValue + "\n"
         "Icon=zaltro\n"
         "Terminal=false\n"
         "MimeType=application/x-descent-hog;\n"
         // One main category, so that menus list the program once: a tool that packs and
         // unpacks archives (of game data), not a game.
         "Categories=Utility;Archiving;\n"
         "Keywords=Descent;HOG;archive;mission;level;\n";
}

std::string ExecValue(const std::string& programDir) {
  const std::string program = JoinPath(programDir, "zaltro");
  std::string arg;
  if (!NeedsQuoting(program)) {
    arg = program;
  } else {
    // Inside double quotes ", `, $ and \ take a backslash; that backslash, like any
    // other, is then doubled once more by the escaping of the value itself.
    arg = "\"";
    for (const char c : program) {
      if (c == '"' || c == '`' || c == '$') arg += "\\\\";
      if (c == '\\') arg += "\\\\\\";
      if (c == '\n') { arg += "\\n"; continue; }
      if (c == '\t') { arg += "\\t"; continue; }
      if (c == '\r') { arg += "\\r"; continue; }
      arg += c;
    }
    arg += "\"";
  }
  // A literal % is written %% so that it is not taken for a field code.
  std::string out;
  for (const char c : arg) {
    out += c;
    if (c == '%') out += '%';
  }
  return out + " %f";
}

std::string MimePackagePath() { return DataHome() + "/mime/packages/" + MimePackageFileName; }
std::string DesktopFilePath() { return DataHome() + "/applications/" + DesktopFileName; }
std::string MimeAppsListPath() { return ConfigHome() + "/mimeapps.list"; }

std::string ExecValueIn(const std::string& desktopFile) {
  std::ifstream in(desktopFile, std::ios::binary);
  std::string line;
  bool inEntry = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (inEntry && line.rfind("Exec=", 0) == 0) return line.substr(5);
  }
  return "";
}

std::string RecordedExecValue() { return ExecValueIn(DesktopFilePath()); }

std::string SystemDesktopFileFor(const std::string& programDir) {
  std::error_code ec;
  const fs::path userData = fs::weakly_canonical(DataHome(), ec);
  for (const std::string& dir : DataDirs()) {
    // Some sessions list the user's own folder among the system ones: that copy is ours.
    if (!userData.empty() && fs::weakly_canonical(dir, ec) == userData) continue;
    const std::string file = JoinPath(JoinPath(dir, "applications"), DesktopFileName);
    if (!RegularFileExists(file)) continue;
    if (ExecStartsProgram(ExecValueIn(file), programDir)) return file;
  }
  return "";
}

std::string UserChoiceFor(const std::string& mimeType) {
  std::vector<std::string> lists;
  for (const std::string& desktop : CurrentDesktops())
    lists.push_back(JoinPath(ConfigHome(), desktop + "-mimeapps.list"));
  lists.push_back(MimeAppsListPath());
  // The older place, which desktops still read after the ones above.
  const std::string applications = JoinPath(DataHome(), "applications");
  for (const std::string& desktop : CurrentDesktops())
    lists.push_back(JoinPath(applications, desktop + "-mimeapps.list"));
  lists.push_back(JoinPath(applications, "mimeapps.list"));

  for (const std::string& list : lists) {
    const std::string chosen = KeyFileValue(list, "Default Applications", mimeType);
    if (!chosen.empty()) return chosen;
    // A list of names, each ended by ";" (the last one may lack it).
    std::string removed = KeyFileValue(list, "Removed Associations", mimeType);
    removed.insert(removed.begin(), ';');
    removed.push_back(';');
    if (removed.find(std::string(";") + DesktopFileName + ";") != std::string::npos) return "-";
  }
  return "";
}

bool RegisterHogAssociation(const std::string& programDir, bool runTools) {
  const std::string xml = MimePackageXml();
  const std::string desktop = DesktopEntryText(ExecValue(programDir));
  // What an earlier version (or an earlier folder) wrote is brought up to date.
  const bool writeXml = ReadWholeFile(MimePackagePath()) != xml;
  const bool writeDesktop = ReadWholeFile(DesktopFilePath()) != desktop;
  const bool makeDefault = UserChoiceFor(HogMimeType).empty();
  if (writeXml) WriteWhole(MimePackagePath(), xml);
  if (writeDesktop) WriteWhole(DesktopFilePath(), desktop);
  if (makeDefault) MakeDefault();
  if (runTools) RunTools(writeXml, writeDesktop);
  return writeXml || writeDesktop || makeDefault;
}

bool CheckHogAssociation(const std::string& programDir, bool runTools) {
  // An installed package registered the program for every user.
  if (!SystemDesktopFileFor(programDir).empty()) return false;
  return RegisterHogAssociation(programDir, runTools);
}

}  // namespace zaltro
