/*
 * Registers the program as the desktop's opener of .hog files. The check reads the Exec value back
 * from the installed desktop file and compares it with the one built for the current program
 * folder; a difference leads to the registration, which replaces the MIME package and desktop file
 * whole, sets one key in mimeapps.list and then may run the two database tools. Both sides of the
 * comparison depend on the same escaping, so a change to it makes existing installations register
 * again.
 */
#include "shell/association.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <minIni.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "hog/file_io.h"
#include "ui/paths.h"

extern char** environ;

namespace zaltro {
namespace {

// The program found on PATH, "" when it is not there.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset PATH gets these defaults, but one set to an empty string finds nothing.
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    // Relative and empty entries are passed over because they depend on the current folder:
    // "/a::b:/c" tries only /a and /c.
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
  // The array borrows its pointers from program and args, and must end with a null pointer.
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
    // A signal can interrupt the wait, so it is repeated; leaving early would keep the finished
    // child as a zombie.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

bool NeedsQuoting(const std::string& s) {
  // The unsigned type keeps UTF-8 bytes above 127 from comparing as negative, so accented letters
  // alone don't cause quoting.
  for (const unsigned char c : s)
    if (c <= ' ' || std::string_view("\"'\\><~|&;$*?#()`").find(static_cast<char>(c)) !=
                        std::string_view::npos)
      return true;
  return s.empty();
}

}  // namespace

bool WriteWhole(const std::string& path, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  const std::string temp = path + ".new";
  FileHandle file = CreateNewFile(temp, ec);
  bool ok = file.IsOpen() && WriteAt(file, 0, text.data(), static_cast<int64_t>(text.size()), ec);
  // Closing comes before the rename, so an error reported only at close still keeps the old file
  // in place.
  if (file.Close()) ok = false;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

// The type written here must equal HogMimeType, the key set in mimeapps.list.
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

// The value is inserted unchanged, so it must already be escaped.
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
         "Categories=Development;Game;\n";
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
      // With c itself appended below, $ becomes two backslashes and $, while a backslash becomes
      // four.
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
  // This runs after quoting and covers both forms: /opt/a%b/zaltro gives "/opt/a%%b/zaltro %f".
  // The closing %f is added later so that its own % stays single.
  for (const char c : arg) {
    out += c;
    if (c == '%') out += '%';
  }
  return out + " %f";
}

std::string MimePackagePath() { return DataHome() + "/mime/packages/" + MimePackageFileName; }
std::string DesktopFilePath() { return DataHome() + "/applications/" + DesktopFileName; }
std::string MimeAppsListPath() { return ConfigHome() + "/mimeapps.list"; }

std::string RecordedExecValue() {
  std::ifstream in(DesktopFilePath(), std::ios::binary);
  std::string line;
  bool inEntry = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      // Only the main group counts, since other groups may carry Exec lines of their own.
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    if (inEntry && line.rfind("Exec=", 0) == 0) return line.substr(5);
  }
  return "";
}

bool CheckHogAssociation(const std::string& programDir, bool runTools) {
  const std::string recorded = RecordedExecValue();
  // Moving the program from /usr/bin to /opt changes the expected value, so the files are written
  // again. Arguments added to the Exec line by hand also count as a difference.
  if (!recorded.empty() && recorded == ExecValue(programDir)) return false;
  RegisterHogAssociation(programDir, runTools);
  return true;
}

void RegisterHogAssociation(const std::string& programDir, bool runTools) {
  WriteWhole(MimePackagePath(), MimePackageXml());
  WriteWhole(DesktopFilePath(), DesktopEntryText(ExecValue(programDir)));
  std::error_code ec;
  const std::string list = MimeAppsListPath();
  std::filesystem::create_directories(std::filesystem::path(list).parent_path(), ec);
  // This changes a single key, so the user's other defaults survive, unlike the two files above,
  // which are replaced whole.
  ini_puts("Default Applications", HogMimeType, DesktopFileName, list.c_str());

  if (!runTools) return;
  // The tools build their databases from the folders just written, so they must run last; a tool
  // that isn't found is skipped.
  if (const std::string tool = FindOnPath("update-mime-database"); !tool.empty())
    RunQuietly(tool, {DataHome() + "/mime"});
  if (const std::string tool = FindOnPath("update-desktop-database"); !tool.empty())
    RunQuietly(tool, {DataHome() + "/applications"});
}

}  // namespace zaltro
