// zaltro-cli: the editor's engine from a terminal.
#include <cctype>
#include <exception>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/terminal_ui.h"
#include "archive/safe_names.h"
#include "platform/file_io.h"
#include "app/app_state.h"
#include "platform/temp_files.h"

namespace {

// The global options, for the --help of each command that honours them.
const char* const kGlobalHelp =
    "\nGlobal options (before or after the command name):\n"
    "  --quiet, -q    write only what went wrong\n"
    "  --verbose, -v  one line per entry or file written\n";
const char* const kYesHelp =
    "  --yes          answer Yes to the question whether to convert an entry that is not .txb\n";
const char* const kWriterHelp =
    "  --wait SECONDS how long to wait for another program writing the same archive\n"
    "  --game 1|2     which mission file to rewrite when both a .msn and a .mn2 lie beside it\n"
    "Without --no-mission the mission file beside the archive gets the keys it lacks, as the\n"
    "editor does when it saves; its own lines stay as they are.\n";
const char* const kMissionHelp =
    "  --game 1|2     which mission file to read when both a .msn and a .mn2 lie beside it\n";

CLI::App* Command(CLI::App& app, const std::string& name, const std::string& description,
                  const std::string& footer) {
  CLI::App* sub = app.add_subcommand(name, description);
  // --yes and the other global options may stand after the command name too.
  sub->fallthrough();
  sub->footer(kGlobalHelp + footer);
  return sub;
}

// Writes line to standard error.
void SayLine(const std::string& text) { std::cerr << zaltro::cli::TerminalLine(text) << '\n'; }

// Output of --help or --version that did not reach its file is a failure.
int AfterOutput(int code) {
  std::cout.flush();
  if (!std::cout) {
    SayLine("standard output could not be written");
    return zaltro::cli::ExitProblems;
  }
  return code;
}

// The first argument that is not a global option: the command the user meant, or "".
std::string CommandWord(int argc, char** argv) {
  static const std::set<std::string> flags = {"--yes", "--quiet", "-q", "--verbose", "-v",
                                              "--help", "-h", "--version"};
  static const std::set<std::string> valued = {"--game", "--wait"};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (flags.count(a)) continue;
    if (valued.count(a)) {
      // A value that is no number (the command itself, its value forgotten) is the
      // parser's to name, not an unknown command.
      if (i + 1 < argc && !std::isdigit(static_cast<unsigned char>(argv[i + 1][0])) &&
          argv[i + 1][0] != '.')
        return "";
      ++i;
      continue;
    }
    if (a.rfind("--game=", 0) == 0 || a.rfind("--wait=", 0) == 0) continue;
    if (a.empty() || a[0] == '-') return "";  // left to the parser
    return a;
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zaltro::cli;
  // Nothing here writes through C's stdio: the streams need not keep in step with it, which
  // makes a listing of a few hundred thousand lines several times faster.
  std::ios::sync_with_stdio(false);
  // Every line for a person is escaped as a whole (TerminalLine, Escaped), names included.
  zaltro::KeepNamesRawInMessages();
  // A save cut short by Ctrl-C, a kill or a file-size limit leaves no partial archive behind.
  zaltro::RemoveScratchFileOnSignals();

  CLI::App app{"Descent HOG archives, mission files and TXB texts from a terminal",
               "zaltro-cli"};
  app.set_version_flag("--version", std::string("zaltro-cli ") + zaltro::ProgramVersion);
  app.require_subcommand(0, 1);

  bool yes = false, quiet = false, verbose = false;
  int game = 2;
  double wait = 10;
  app.add_flag("--yes", yes, "Answer Yes to the questions a command asks (otherwise No)");
  app.add_flag("-q,--quiet", quiet, "Write only what went wrong");
  app.add_flag("-v,--verbose", verbose, "One line per entry or file written");
  app.add_option("--game", game,
                 "Which game's mission file to take when both a .msn (1) and a .mn2 (2) "
                 "lie beside an archive")
      ->check(CLI::IsMember({1, 2}))
      ->capture_default_str();
  app.add_option("--wait", wait,
                 "Seconds to wait for another program that is writing the same archive")
      ->check(CLI::Range(0.0, 86400.0))
      ->capture_default_str();

  std::string archive, dir, oldName, newName, by, in, out, entry;
  std::vector<std::string> names;
  FileList files;
  bool force = false, noMission = false, toStdout = false, longList = false, json = false;
  const std::string damagedForce =
      "Save an archive found damaged (the damaged file is kept as NAME.DAMAGED)";
  const std::string noMissionHelp = "Leave the mission file beside the archive untouched";

  CLI::App* list = Command(app, "list", "One line per entry: name, a tab, size in bytes", "");
  list->add_option("ARCHIVE", archive, "The archive (- reads it from standard input)")->required();
  list->add_option("PATTERN", names, "Entries to list (shell patterns, letter case ignored)");
  list->add_flag("-l,--long", longList, "Also the offset of the data and the type of the entry");
  list->add_flag("--json", json, "A JSON array of one object per entry");

  CLI::App* extract = Command(app, "extract", "Write entries (all, or those named) into a folder", "");
  extract->add_option("ARCHIVE", archive, "The archive (- reads it from standard input)")->required();
  extract->add_option("PATTERN", files.Given, "Entries to write (shell patterns, letter case ignored)");
  extract->add_option("-C,--directory", dir, "The folder to write into (default: the current one)");
  extract->add_flag("-O,--to-stdout", toStdout, "Write the entries' data to standard output");
  extract->add_flag("--force", force, "Replace files that exist");
  // The file lists, as tar takes them (create, add and extract).
  const auto fileLists = [&](CLI::App* command, const char* what) {
    command->add_option("-T,--files-from", files.FilesFrom,
                        std::string("Take the ") + what + " from this file, one a line (- : standard input)")
        ->type_name("FILE");
    command->add_flag("--null", files.Null, "The names in the -T files end in a NUL byte");
    command->add_option("--exclude", files.Exclude, "Leave out what this shell pattern matches")
        ->type_name("PATTERN");
  };
  fileLists(extract, "entries (names or patterns)");

  CLI::App* add = Command(app, "add", "Add files (or replace the data of entries of their name), then save",
                          kWriterHelp);
  add->add_option("ARCHIVE", archive, "The archive")->required();
  add->add_option("FILE", files.Given, "Files to add (- : standard input, named by --name)");
  fileLists(add, "files to add");
  add->add_flag("--force", force,
                "Save an archive found damaged (the damaged file is kept as NAME.DAMAGED); store a "
                "file whose name is longer than 12 characters under its first 12");
  add->add_flag("--no-mission", noMission, noMissionHelp);

  CLI::App* remove = Command(app, "remove", "Remove entries, then save", kWriterHelp);
  remove->add_option("ARCHIVE", archive, "The archive")->required();
  remove->add_option("PATTERN", names, "Entries to remove (shell patterns, letter case ignored)")
      ->required();
  remove->add_flag("--force", force, damagedForce);
  remove->add_flag("--no-mission", noMission, noMissionHelp);

  CLI::App* rename = Command(app, "rename", "Rename an entry, then save", kWriterHelp);
  rename->add_option("ARCHIVE", archive, "The archive")->required();
  rename->add_option("OLD", oldName, "The entry's name (whole, letter case ignored)")->required();
  rename->add_option("NEW", newName, "Its new name")->required();
  rename->add_flag("--force", force, damagedForce);
  rename->add_flag("--no-mission", noMission, noMissionHelp);

  CLI::App* sort = Command(app, "sort", "Sort the entries, then save", kWriterHelp);
  sort->add_option("ARCHIVE", archive, "The archive")->required();
  sort->add_option("--by", by, "name or type")->required()->check(CLI::IsMember({"name", "type"}));
  sort->add_flag("--force", force, damagedForce);
  sort->add_flag("--no-mission", noMission, noMissionHelp);

  CLI::App* create = Command(app, "create", "Write a new archive of these files in this order",
                             "A new archive has no mission file written beside it.\n");
  create->add_option("ARCHIVE", archive, "The archive to write (- writes it to standard output)")
      ->required();
  create->add_option("FILE", files.Given, "Files to put in it (- : standard input, named by --name)");
  fileLists(create, "files to put in it");
  create->add_flag("--force", force,
                   "Replace an existing archive (kept as its .BAK); store a file whose name is "
                   "longer than 12 characters under its first 12");
  create->add_flag("--no-mission", noMission, "Accepted for scripts; create writes no mission file");
  for (CLI::App* command : {add, create}) {
    command->add_option("-C,--directory", files.Directory,
                        "Take the files named with a relative path from this folder")
        ->type_name("DIR");
    command->add_option("--name", files.StdinName, "The entry name of the file - (standard input)")
        ->type_name("NAME");
  }

  CLI::App* txb2txt = Command(app, "txb2txt", "Decode a TXB file to text", "");
  CLI::App* txt2txb = Command(app, "txt2txb", "Encode a text file as TXB", "");
  for (CLI::App* convert : {txb2txt, txt2txb}) {
    convert->add_option("IN", in, "The file to read (- : standard input)")->required();
    convert->add_option("OUT", out, "The file to write (- : standard output)")->required();
    convert->add_flag("--force", force, "Replace OUT when it exists");
  }

  CLI::App* exportText =
      Command(app, "export", "Decode a TXB entry of the archive to a text file", kYesHelp);
  exportText->add_option("ARCHIVE", archive, "The archive (- reads it from standard input)")->required();
  exportText->add_option("ENTRY", entry, "The entry (whole name, letter case ignored)")->required();
  exportText->add_option("OUT", out,
                         "The text file to write (default: the entry's name with .txt, in the "
                         "current folder; - : standard output)");
  exportText->add_flag("--force", force, "Replace OUT when it exists");

  CLI::App* importText = Command(app, "import", "Encode a text file into the archive, then save",
                                 kWriterHelp);
  importText->add_option("ARCHIVE", archive, "The archive")->required();
  importText->add_option("IN", in, "The text file (- : standard input)")->required();
  importText->add_option("ENTRY", entry,
                         "The entry it becomes or replaces (default: IN's name with .txb)");
  importText->add_flag("--force", force, damagedForce);
  importText->add_flag("--no-mission", noMission, noMissionHelp);

  CLI::App* mission = Command(app, "mission", "Show the mission file beside the archive", kMissionHelp);
  mission->add_option("ARCHIVE", archive, "The archive")->required();

  CLI::App* check = Command(app, "check", "Report what the game would read differently or refuse",
                            kMissionHelp);
  check->add_option("ARCHIVE", archive, "The archive")->required();
  check->add_flag("--json", json, "The findings as one JSON object");

  const std::string word = CommandWord(argc, argv);
  bool known = false;
  for (const CLI::App* sub : app.get_subcommands({})) known = known || sub->get_name() == word;
  if (!word.empty() && !known) {
    SayLine("unknown command '" + word + "'; see zaltro-cli --help");
    return ExitUsage;
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --help-all, --version
    return AfterOutput(app.exit(e) == 0 ? ExitDone : ExitUsage);
  } catch (const CLI::ExtrasError& e) {
    // An option no command has, or one argument too many: named, as the parser's text
    // ("The following argument was not expected: X") gives it.
    const std::string text = e.what();
    const size_t colon = text.find(": ");
    std::string first = colon == std::string::npos ? text : text.substr(colon + 2);
    first = first.substr(0, first.find(' '));
    std::string command = "zaltro-cli";
    for (CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
    SayLine((first.size() > 1 && first[0] == '-' ? "unknown option '" : "unexpected argument '") +
            first + "'; see " + command + " --help");
    return ExitUsage;
  } catch (const CLI::ParseError& e) {
    std::string where = "zaltro-cli";
    for (CLI::App* sub : app.get_subcommands()) where += " " + sub->get_name();
    SayLine(std::string(e.what()) + "; see " + where + " --help");
    return ExitUsage;
  }

  if (app.get_subcommands().empty()) {
    SayLine("no command given; see zaltro-cli --help");
    return ExitUsage;
  }
  if ((add->parsed() || create->parsed()) && files.Given.empty() && files.FilesFrom.empty()) {
    SayLine(std::string("no FILE given (nor -T); see zaltro-cli ") +
            (add->parsed() ? "add" : "create") + " --help");
    return ExitUsage;
  }
  if (longList && json) {
    SayLine("list takes --long or --json, not both");
    return ExitUsage;
  }

  zaltro::AppState state;
  state.LockWaitMs = static_cast<int>(wait * 1000);
  TerminalUi ui(std::cerr);
  ui.AnswerYes = yes;
  ui.Quiet = quiet;
  ui.GameVersion = game;
  Context c{state, ui, std::cout};
  c.Force = force;
  c.NoMission = noMission;
  c.Verbose = verbose && !quiet;
  c.ProgressFd = ::isatty(2) && !quiet ? 2 : -1;

  int result = ExitUsage;
  try {
    if (list->parsed())
      result = ListCommand(c, archive, names,
                           json ? ListFormat::Json : longList ? ListFormat::Long : ListFormat::Plain);
    else if (extract->parsed()) result = ExtractCommand(c, archive, files, dir, toStdout);
    else if (add->parsed()) result = AddCommand(c, archive, files);
    else if (remove->parsed()) result = RemoveCommand(c, archive, names);
    else if (rename->parsed()) result = RenameCommand(c, archive, oldName, newName);
    else if (sort->parsed()) result = SortCommand(c, archive, by);
    else if (create->parsed()) result = CreateCommand(c, archive, files);
    else if (txb2txt->parsed()) result = ConvertCommand(c, true, in, out);
    else if (txt2txb->parsed()) result = ConvertCommand(c, false, in, out);
    else if (exportText->parsed()) result = ExportCommand(c, archive, entry, out);
    else if (importText->parsed()) result = ImportCommand(c, archive, in, entry);
    else if (mission->parsed()) result = MissionCommand(c, archive);
    else if (check->parsed()) result = CheckCommand(c, archive, json);
  } catch (const std::exception& e) {
    // The commands catch what they expect; anything else still ends in a message.
    ui.Say(e.what());
    result = ExitProblems;
  }

  zaltro::DeleteTempFiles(state.TempFiles);
  // Output that did not reach its file (a full disk, a closed pipe) is not a success.
  std::cout.flush();
  if (!std::cout && result == ExitDone) {
    ui.About.clear();
    ui.Say("standard output could not be written");
    result = ExitProblems;
  }
  return result;
}
