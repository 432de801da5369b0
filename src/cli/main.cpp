// zaltro-cli: the editor's engine from a terminal.
#include <cctype>
#include <exception>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/operands.h"
#include "cli/terminal_ui.h"
#include "archive/safe_names.h"
#include "platform/file_io.h"
#include "app/app_state.h"
#include "platform/temp_files.h"

namespace {

using namespace zaltro::cli;
using zaltro::ArchiveFormat;
using zaltro::ArchiveFormats;
using zaltro::FormatKeys;
using zaltro::FormatOfKey;

// The global options, for the --help of each command that honours them.
const char* const kGlobalHelp =
    "\nGlobal options (before or after the command name):\n"
    "  --quiet, -q    write only what went wrong\n"
    "  --verbose, -v  one line per entry or file written\n";
// Goes into export's footer alone, though the parser accepts --yes with every command, as it is a
// global option.
const char* const kYesHelp =
    "  --yes          answer Yes to the question whether to convert an entry that is not .txb\n";
// For the commands that change an existing archive and save it. create has a footer of its own, as
// it writes no mission file.
const char* const kWriterHelp =
    "  --wait SECONDS how long to wait for another program writing the same archive\n"
    "  --game 1|2     which mission file to rewrite when both a .msn and a .mn2 lie beside it\n"
    "Without --no-mission the mission file beside the archive gets the keys it lacks, as the\n"
    "editor does when it saves; its own lines stay as they are.\n";
// For mission and check, where --game only chooses which file is read.
const char* const kMissionHelp =
    "  --game 1|2     which mission file to read when both a .msn and a .mn2 lie beside it\n";

// Registers a command whose --help ends in the global options followed by its own footer. app owns
// the returned object, so the pointer is good only while app lives.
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
  // The stream may still hold the text in its buffer, so a full disk can show only at the flush.
  // Testing the stream without it could report success for output that is then lost.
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
  // The options whose value may be the next word. In "--wait 5 list" the 5 has to be passed over,
  // or it would be taken for the command.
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
      // Passes over the value: with "--game 2 list" the loop goes on at "list". When the option is
      // the last word there is no value, the loop ends and the result is "".
      ++i;
      continue;
    }
    if (a.rfind("--game=", 0) == 0 || a.rfind("--wait=", 0) == 0) continue;
    // An option not in the two sets, such as the combined "-qv", ends the search, since whether it
    // takes a value is not known here. The "" makes Parse skip its unknown-command check.
    if (a.empty() || a[0] == '-') return "";  // left to the parser
    return a;
  }
  return "";
}

// What the command line gives the commands.
struct Arguments {
  // One object serves all commands, and several of them bind the same field: Archive is filled by
  // nearly every one. That works because a run accepts at most one command. The options and the
  // registered functions keep references to this object, so it must outlive them and must not
  // move.
  std::string Archive, Dir, OldName, NewName, By, In, Out, Entry, Format;
  std::string As, PaletteName;  // export --as, --palette
  std::vector<std::string> Names;
  std::vector<std::string> MoreEntries;  // export --as: the entries after OUT
  FileList Files;
  bool Force = false, NoMission = false, ToStdout = false, LongList = false, Json = false;
};

// The global options, which every command honours.
struct GlobalOptions {
  // Plain members with their defaults here; AddGlobalOptions binds the options to them, and main
  // copies them into the state, the ui and the context once parsing is over.
  bool Yes = false, Quiet = false, Verbose = false;
  int Game = 2;
  // In seconds, and a double so that fractions such as 0.5 can be given.
  double Wait = 10;
};

// A command of the program: its options, what only it can get wrong in them ("" when
// nothing), and its run.
struct Registered {
  // Owned by the CLI::App it was added to. main asks it after parsing whether this is the command
  // that was given.
  CLI::App* Sub = nullptr;
  // Left null by the commands that have nothing to check beyond the parser's own rules, so it must
  // be tested before it is called.
  std::function<std::string()> Misuse;
  // To be called once at most: create's moves the file list out of the Arguments.
  std::function<int(Context&)> Run;
};

const char* const kDamagedForce =
    "Save an archive found damaged (the damaged file is kept as NAME.DAMAGED)";
const char* const kNoMissionHelp = "Leave the mission file beside the archive untouched";

// Binds each option to its member of g, which therefore must live until parsing is done.
// capture_default_str reads the members at this point for --help, so g must already hold its
// defaults.
void AddGlobalOptions(CLI::App& app, GlobalOptions& g) {
  app.add_flag("--yes", g.Yes, "Answer Yes to the questions a command asks (otherwise No)");
  app.add_flag("-q,--quiet", g.Quiet, "Write only what went wrong");
  app.add_flag("-v,--verbose", g.Verbose, "One line per entry or file written");
  app.add_option("--game", g.Game,
                 "Which game's mission file to take when both a .msn (1) and a .mn2 (2) "
                 "lie beside an archive")
      ->check(CLI::IsMember({1, 2}))
      ->capture_default_str();
  app.add_option("--wait", g.Wait,
                 "Seconds to wait for another program that is writing the same archive")
      ->check(CLI::Range(0.0, 86400.0))
      ->capture_default_str();
}

// The file lists, as tar takes them (create, add and extract).
void AddFileLists(CLI::App* command, FileList& files, const char* what) {
  // The text says what the lists hold, since extract takes entries or patterns from them and
  // create and add take files.
  command->add_option("-T,--files-from", files.FilesFrom,
                      std::string("Take the ") + what + " from this file, one a line (- : standard input)")
      ->type_name("FILE");
  command->add_flag("--null", files.Null, "The names in the -T files end in a NUL byte");
  command->add_option("--exclude", files.Exclude, "Leave out what this shell pattern matches")
      ->type_name("PATTERN");
}

// Where the files of create and add are taken from, and the name of standard input's.
void AddInputOptions(CLI::App* command, FileList& files) {
  // Kept apart from AddFileLists because extract has a -C of its own, the folder it writes into.
  // Adding the same option name to one command twice makes the parser library throw.
  command->add_option("-C,--directory", files.Directory,
                      "Take the files named with a relative path from this folder")
      ->type_name("DIR");
  command->add_option("--name", files.StdinName, "The entry name of the file - (standard input)")
      ->type_name("NAME");
}

// The options every command that saves the archive takes.
void AddWriterOptions(CLI::App* command, Arguments& a) {
  // add declares these two itself instead of calling this function, because its --force also
  // shortens long file names and needs a help text that says so.
  command->add_flag("--force", a.Force, kDamagedForce);
  command->add_flag("--no-mission", a.NoMission, kNoMissionHelp);
}

// add and create need something to put in the archive.
std::function<std::string()> NeedsFiles(const Arguments& a, const char* command) {
  // Holds a by reference because it is made before parsing and has to see the values parsed later.
  // Inputs can arrive in three ways: as operands set aside by TakeOperands, as operands that went
  // through the parser, or through -T lists. One of them is enough.
  return [&a, command] {
    if (!a.Files.Operands.empty() || !a.Files.Given.empty() || !a.Files.FilesFrom.empty()) return std::string();
    return std::string("no FILE given (nor -T); see zaltro-cli ") + command + " --help";
  };
}

Registered ListOptions(CLI::App& app, Arguments& a) {
  CLI::App* list = Command(app, "list", "One line per entry: name, a tab, size in bytes", "");
  list->add_option("ARCHIVE", a.Archive, "The archive (- reads it from standard input)")->required();
  list->add_option("PATTERN", a.Names, "Entries to list (shell patterns, letter case ignored)");
  list->add_flag("-l,--long", a.LongList, "Also the offset of the data and the type of the entry");
  list->add_flag("--json", a.Json, "A JSON array of one object per entry");
  return {list,
          [&a] { return a.LongList && a.Json ? std::string("list takes --long or --json, not both") : ""; },
          [&a](Context& c) {
            // The check above has already refused --long together with --json, so the order of the
            // two tests decides nothing. With neither flag the format is Plain.
            return ListCommand(c, a.Archive, a.Names,
                               a.Json ? ListFormat::Json : a.LongList ? ListFormat::Long : ListFormat::Plain);
          }};
}

Registered ExtractOptions(CLI::App& app, Arguments& a) {
  CLI::App* extract = Command(app, "extract", "Write entries (all, or those named) into a folder", "");
  extract->add_option("ARCHIVE", a.Archive, "The archive (- reads it from standard input)")->required();
  // The patterns go into Files rather than Names, so that those given as operands and those from
  // -T lists reach ExtractCommand in one FileList.
  extract->add_option("PATTERN", a.Files.Given, "Entries to write (shell patterns, letter case ignored)");
  // Bound to Dir, the destination. In create and add the same -C fills Files.Directory, the folder
  // that relative inputs are taken from.
  extract->add_option("-C,--directory", a.Dir, "The folder to write into (default: the current one)");
  extract->add_flag("-O,--to-stdout", a.ToStdout, "Write the entries' data to standard output");
  // Not among the arguments of ExtractCommand: main copies the flag into the context, as it does
  // for every command with a --force.
  extract->add_flag("--force", a.Force, "Replace files that exist");
  AddFileLists(extract, a.Files, "entries (names or patterns)");
  return {extract, nullptr,
          [&a](Context& c) { return ExtractCommand(c, a.Archive, a.Files, a.Dir, a.ToStdout); }};
}

Registered AddOptions(CLI::App& app, Arguments& a) {
  CLI::App* add = Command(app, "add", "Add files (or replace the data of entries of their name), then save",
                          kWriterHelp);
  add->add_option("ARCHIVE", a.Archive, "The archive")->required();
  // Parse passes the names "add" and "FILE" to TakeOperands, so the spelling here and there must
  // agree. The same holds for create.
  add->add_option("FILE", a.Files.Given, "Files to add (- : standard input, named by --name)");
  AddFileLists(add, a.Files, "files to add");
  add->add_flag("--force", a.Force,
                "Save an archive found damaged (the damaged file is kept as NAME.DAMAGED); store a "
                "file whose name is longer than 12 characters under its first 12");
  add->add_flag("--no-mission", a.NoMission, kNoMissionHelp);
  AddInputOptions(add, a.Files);
  return {add, NeedsFiles(a, "add"), [&a](Context& c) { return AddCommand(c, a.Archive, a.Files); }};
}

Registered RemoveOptions(CLI::App& app, Arguments& a) {
  CLI::App* remove = Command(app, "remove", "Remove entries, then save", kWriterHelp);
  remove->add_option("ARCHIVE", a.Archive, "The archive")->required();
  remove->add_option("PATTERN", a.Names, "Entries to remove (shell patterns, letter case ignored)")
      ->required();
  AddWriterOptions(remove, a);
  return {remove, nullptr, [&a](Context& c) { return RemoveCommand(c, a.Archive, a.Names); }};
}

Registered RenameOptions(CLI::App& app, Arguments& a) {
  CLI::App* rename = Command(app, "rename", "Rename an entry, then save", kWriterHelp);
  rename->add_option("ARCHIVE", a.Archive, "The archive")->required();
  rename->add_option("OLD", a.OldName, "The entry's name (whole, letter case ignored)")->required();
  rename->add_option("NEW", a.NewName, "Its new name")->required();
  AddWriterOptions(rename, a);
  return {rename, nullptr,
          [&a](Context& c) { return RenameCommand(c, a.Archive, a.OldName, a.NewName); }};
}

Registered SortOptions(CLI::App& app, Arguments& a) {
  CLI::App* sort = Command(app, "sort", "Sort the entries, then save", kWriterHelp);
  sort->add_option("ARCHIVE", a.Archive, "The archive")->required();
  // The parser refuses any other word, so SortCommand is given "name" or "type" and nothing else.
  sort->add_option("--by", a.By, "name or type")->required()->check(CLI::IsMember({"name", "type"}));
  AddWriterOptions(sort, a);
  return {sort, nullptr, [&a](Context& c) { return SortCommand(c, a.Archive, a.By); }};
}

Registered CreateOptions(CLI::App& app, Arguments& a) {
  CLI::App* create = Command(app, "create", "Write a new archive of these files in this order",
                             "A new archive has no mission file written beside it.\n");
  create->add_option("ARCHIVE", a.Archive, "The archive to write (- writes it to standard output)")
      ->required();
  create->add_option("FILE", a.Files.Given, "Files to put in it (- : standard input, named by --name)");
  AddFileLists(create, a.Files, "files to put in it");
  create->add_flag("--force", a.Force,
                   "Replace an existing archive (kept as its .BAK); store a file whose name is "
                   "longer than 12 characters under its first 12");
  create->add_flag("--no-mission", a.NoMission, "Accepted for scripts; create writes no mission file");
  std::vector<std::string> keys;
  // Taken from the table of formats, so that one added there is accepted here without a change.
  for (const ArchiveFormat* f : ArchiveFormats()) keys.emplace_back(f->Key);
  // When the option is absent the check does not run and Format stays empty; FormatOfKey is then
  // given "". Letter case does not matter in the key.
  create->add_option("--format", a.Format,
                     "The archive's format (" + FormatKeys() +
                         "); without it the name's extension says (x.mvl a movie library), else hog")
      ->type_name("FORMAT")
      ->check(CLI::IsMember(keys, CLI::ignore_case));
  AddInputOptions(create, a.Files);
  // Run moves Files instead of copying what may be a long list. Afterwards a.Files must not be
  // relied on, so Misuse, which reads it, has to come first, and Run cannot be repeated.
  return {create, NeedsFiles(a, "create"),
          [&a](Context& c) { return CreateCommand(c, a.Archive, std::move(a.Files), FormatOfKey(a.Format)); }};
}

// txb2txt (toText) and txt2txb.
Registered ConvertOptions(CLI::App& app, Arguments& a, const char* name, const char* description,
                          bool toText) {
  // Called once for each direction. Both commands bind In, Out and Force of the same Arguments,
  // and differ in name, help and toText.
  CLI::App* convert = Command(app, name, description, "");
  convert->add_option("IN", a.In, "The file to read (- : standard input)")->required();
  convert->add_option("OUT", a.Out, "The file to write (- : standard output)")->required();
  convert->add_flag("--force", a.Force, "Replace OUT when it exists");
  // toText is captured by value because the parameter is gone when this function returns; a
  // belongs to main and can be held by reference.
  return {convert, nullptr, [&a, toText](Context& c) { return ConvertCommand(c, toText, a.In, a.Out); }};
}

// export: a TXB entry as text, or with --as the pictures, sounds or music of entries.
Registered ExportOptions(CLI::App& app, Arguments& a) {
  CLI::App* exportText = Command(
      app, "export", "Decode a TXB entry of the archive to a text file; with --as, write pictures, sounds or music",
      std::string(kYesHelp) +
          "With --as png, each bitmap of a texture file (PIG, POG) becomes NAME.png (a frame\n"
          "NAME#N becomes NAME-N.png) and each frame N of an .abm ENTRY-N.png; with --as\n"
          "wav, each sound of a sound file or D1 PIG\n"
          "becomes NAME.wav; with --as mid, an HMP becomes ENTRY.mid. Every entry named\n"
          "after ARCHIVE is written so.\n");
  exportText->add_option("ARCHIVE", a.Archive, "The archive (- reads it from standard input)")->required();
  exportText->add_option("ENTRY", a.Entry, "The entry (whole name, letter case ignored)")->required();
  // The parser fills the operands by position, whether or not --as is given. The second one after
  // ARCHIVE therefore lands in Out even when it names an entry, and the run function below puts it
  // back in its place.
  exportText->add_option("OUT", a.Out,
                         "The text file to write (default: the entry's name with .txt, in the "
                         "current folder; - : standard output); with --as, another entry");
  exportText->add_option("MORE", a.MoreEntries, "With --as: more entries");
  exportText->add_flag("--force", a.Force, "Replace OUT (with --as: the files written) when it exists");
  exportText->add_option("--as", a.As, "png, wav or mid: write the entries' pictures, sounds or music")
      ->check(CLI::IsMember({"png", "wav", "mid"}));
  exportText->add_option("--palette", a.PaletteName,
                         "With --as png: the palette entry the bitmaps are drawn through (default: "
                         "the .256 of the same name, then groupa.256, then the archive's first)");
  exportText->add_option("-C,--directory", a.Dir, "With --as: the folder to write into (default: the current one)");
  const auto misuse = [&a] {
    // With --as every combination passes. Without it, extra entries, --palette and -C have no
    // meaning and are refused instead of being ignored: "export a.hog x.txb x.txt y.txb" leaves
    // y.txb in MoreEntries and gets the first message.
    if (!a.As.empty() || (a.MoreEntries.empty() && a.PaletteName.empty() && a.Dir.empty())) return std::string();
    return std::string(!a.MoreEntries.empty()
                           ? "export of a TXB entry takes one ENTRY and one OUT; --as writes several"
                           : "--palette and -C go with --as; see zaltro-cli export --help");
  };
  const auto run = [&a](Context& c) {
    if (a.As.empty()) return ExportCommand(c, a.Archive, a.Entry, a.Out);
    // Puts the entries together again in the order given. With --as png, "export a.hog x.pig y.pig
    // z.pig" has x.pig in Entry, y.pig in Out and z.pig in MoreEntries, and all three are passed
    // on.
    std::vector<std::string> entries = {a.Entry};
    // Out is empty when a single entry was named; pushing it anyway would ask for an entry with an
    // empty name.
    if (!a.Out.empty()) entries.push_back(a.Out);
    entries.insert(entries.end(), a.MoreEntries.begin(), a.MoreEntries.end());
    return ExportMediaCommand(c, a.Archive, entries, a.As, a.PaletteName, a.Dir);
  };
  return {exportText, misuse, run};
}

Registered InfoOptions(CLI::App& app, Arguments& a) {
  CLI::App* info = Command(app, "info", "Summarise what an entry holds: bitmaps, sounds, palette, font, music", "");
  info->add_option("ARCHIVE", a.Archive, "The archive (- reads it from standard input)")->required();
  info->add_option("ENTRY", a.Entry, "The entry (whole name, letter case ignored)")->required();
  info->add_flag("--json", a.Json, "One JSON object (its keys are in zaltro-cli(1))");
  return {info, nullptr, [&a](Context& c) { return InfoCommand(c, a.Archive, a.Entry, a.Json); }};
}

Registered ImportOptions(CLI::App& app, Arguments& a) {
  CLI::App* importText = Command(app, "import", "Encode a text file into the archive, then save",
                                 kWriterHelp);
  importText->add_option("ARCHIVE", a.Archive, "The archive")->required();
  importText->add_option("IN", a.In, "The text file (- : standard input)")->required();
  // Not required: when it is left out, ImportCommand receives an empty name.
  importText->add_option("ENTRY", a.Entry,
                         "The entry it becomes or replaces (default: IN's name with .txb)");
  AddWriterOptions(importText, a);
  return {importText, nullptr, [&a](Context& c) { return ImportCommand(c, a.Archive, a.In, a.Entry); }};
}

Registered MissionOptions(CLI::App& app, Arguments& a) {
  CLI::App* mission = Command(app, "mission", "Show the mission file beside the archive", kMissionHelp);
  mission->add_option("ARCHIVE", a.Archive, "The archive")->required();
  return {mission, nullptr, [&a](Context& c) { return MissionCommand(c, a.Archive); }};
}

Registered CheckOptions(CLI::App& app, Arguments& a) {
  CLI::App* check = Command(app, "check", "Report what the game would read differently or refuse",
                            kMissionHelp);
  check->add_option("ARCHIVE", a.Archive, "The archive")->required();
  check->add_flag("--json", a.Json, "The findings as one JSON object");
  return {check, nullptr, [&a](Context& c) { return CheckCommand(c, a.Archive, a.Json); }};
}

// "zaltro-cli" and the command that was parsed, for a pointer to its --help.
std::string ParsedCommandLine(CLI::App& app) {
  // Without an argument get_subcommands gives the commands parsed so far, also after a parse that
  // failed midway. An unknown option after "add" thus yields "zaltro-cli add", and one before any
  // command plain "zaltro-cli".
  std::string command = "zaltro-cli";
  for (CLI::App* sub : app.get_subcommands()) {
    command += ' ';
    command += sub->get_name();
  }
  return command;
}

// Parses the arguments; an exit code when the program ends here (after --help, --version
// or a message on what was wrong with them). The FILE operands of create and add go to
// operands without passing through the parser.
std::optional<int> Parse(CLI::App& app, int argc, char** argv, std::vector<std::string_view>& operands) {
  const std::string word = CommandWord(argc, argv);
  bool known = false;
  // The empty filter makes get_subcommands return all registered commands; without an argument it
  // would return the parsed ones, and nothing is parsed yet.
  for (const CLI::App* sub : app.get_subcommands({})) known = known || sub->get_name() == word;
  // Done before the parser runs, so that a mistyped command is called that and not an unexpected
  // argument. An empty word means that the parser is to judge the line.
  if (!word.empty() && !known) {
    SayLine("unknown command '" + word + "'; see zaltro-cli --help");
    return ExitUsage;
  }
  // Has to come before app.parse, which would otherwise take these operands one by one. They are
  // views of the command line, whose text lasts for the whole run.
  operands = TakeOperands(app, {"create", "add"}, "FILE", argc, argv);
  try {
    // Success and ExtrasError both derive from ParseError, so their handlers must stand before the
    // general one, or --help would be reported as a mistake.
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --help-all, --version
    // app.exit prints the help or version text and returns 0 for it; AfterOutput then makes sure
    // that the text was really written.
    return AfterOutput(app.exit(e) == 0 ? ExitDone : ExitUsage);
  } catch (const CLI::ExtrasError& e) {
    // An option no command has, or one argument too many: named, as the parser's text
    // ("The following argument was not expected: X") gives it.
    const std::string text = e.what();
    // For "The following arguments were not expected: --foo bar" the part after the colon is
    // "--foo bar", and the cut at the first space leaves "--foo". Text without a colon is used
    // from its start.
    const size_t colon = text.find(": ");
    std::string first = colon == std::string::npos ? text : text.substr(colon + 2);
    first = first.substr(0, first.find(' '));
    // A lone "-" stands for standard input or output, so it counts as an argument; an option needs
    // at least one character after the dash.
    SayLine((first.size() > 1 && first[0] == '-' ? "unknown option '" : "unexpected argument '") +
            first + "'; see " + ParsedCommandLine(app) + " --help");
    return ExitUsage;
  } catch (const CLI::ParseError& e) {
    SayLine(std::string(e.what()) + "; see " + ParsedCommandLine(app) + " --help");
    return ExitUsage;
  }
  // No value means that parsing went well and main is to go on.
  return std::nullopt;
}

}  // namespace

// Registers every command, parses, finds the command that was given and checks it for misuse
// before any state is built. The command then runs with a context made from the options, and its
// result is the exit status unless the output turns out not to have been written. Scratch files
// are removed on the way out, also after an exception.
int main(int argc, char** argv) {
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
  // None is allowed here so that a missing command gets the message further down. More than one is
  // not, as the commands share a single Arguments.
  app.require_subcommand(0, 1);
  GlobalOptions global;
  AddGlobalOptions(app, global);
  // Must be declared before the commands and stay in main's scope: they hold references to it up
  // to the end of the run.
  Arguments a;
  // A braced list is evaluated from left to right, so this is also the order in which the commands
  // are added to app and shown in --help.
  const std::vector<Registered> commands = {
      ListOptions(app, a),
      ExtractOptions(app, a),
      AddOptions(app, a),
      RemoveOptions(app, a),
      RenameOptions(app, a),
      SortOptions(app, a),
      CreateOptions(app, a),
      ConvertOptions(app, a, "txb2txt", "Decode a TXB file to text", true),
      ConvertOptions(app, a, "txt2txb", "Encode a text file as TXB", false),
      ExportOptions(app, a),
      InfoOptions(app, a),
      ImportOptions(app, a),
      MissionOptions(app, a),
      CheckOptions(app, a),
  };

  if (const std::optional<int> ended = Parse(app, argc, argv, a.Files.Operands)) return *ended;
  const Registered* parsed = nullptr;
  // At most one command can have been parsed, so the loop need not stop at the first match.
  for (const Registered& r : commands)
    if (r.Sub->parsed()) parsed = &r;
  // Reached by a line with nothing but global options, such as "zaltro-cli --quiet".
  if (!parsed) {
    SayLine("no command given; see zaltro-cli --help");
    return ExitUsage;
  }
  // Calling an empty std::function would throw, and this is outside the try block below.
  if (parsed->Misuse) {
    if (const std::string misuse = parsed->Misuse(); !misuse.empty()) {
      SayLine(misuse);
      return ExitUsage;
    }
  }

  zaltro::AppState state;
  // Seconds to whole milliseconds: 0.5 becomes 500. The parser's upper limit of 86400 gives
  // 86,400,000, which still fits an int.
  state.LockWaitMs = static_cast<int>(global.Wait * 1000);
  // Messages go to standard error, because standard output may carry a listing, JSON or the
  // archive itself.
  TerminalUi ui(std::cerr);
  ui.AnswerYes = global.Yes;
  ui.Quiet = global.Quiet;
  ui.GameVersion = global.Game;
  Context c{state, ui, std::cout};
  c.Force = a.Force;
  c.NoMission = a.NoMission;
  // With both flags given, --quiet wins.
  c.Verbose = global.Verbose && !global.Quiet;
  // Descriptor 2 is standard error. Only a terminal gets progress; when standard error goes to a
  // file or a pipe the value is -1, which is no descriptor.
  c.ProgressFd = ::isatty(2) && !global.Quiet ? 2 : -1;

  int result = ExitUsage;
  try {
    result = parsed->Run(c);
  } catch (const std::exception& e) {
    // The commands catch what they expect; anything else still ends in a message.
    ui.Say(e.what());
    result = ExitProblems;
  }

  // Stands after the try block so that it is reached whether the command returned or threw.
  zaltro::DeleteTempFiles(state.TempFiles);
  // Output that did not reach its file (a full disk, a closed pipe) is not a success.
  std::cout.flush();
  // Only a success is turned into a failure. A command that already ended with another status
  // keeps it, as that says more about what went wrong.
  if (!std::cout && result == ExitDone) {
    ui.About.clear();
    ui.Say("standard output could not be written");
    result = ExitProblems;
  }
  return result;
}
