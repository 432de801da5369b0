// zaltro-cli: the editor's engine from a terminal.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/terminal_ui.h"
#include "hog/file_io.h"
#include "shell/app_state.h"
#include "shell/temp_files.h"

namespace {

CLI::App* Command(CLI::App& app, const std::string& name, const std::string& description) {
  CLI::App* sub = app.add_subcommand(name, description);
  // --yes and --game may stand after the command name too.
  sub->fallthrough();
  return sub;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zaltro::cli;
  // Nothing here writes through C's stdio: the streams need not keep in step with it, which
  // makes a listing of a few hundred thousand lines several times faster.
  std::ios::sync_with_stdio(false);
  // A save cut short by Ctrl-C, a kill or a file-size limit leaves no partial archive behind.
  zaltro::RemoveScratchFileOnSignals();

  CLI::App app{"Descent HOG archives, mission files and TXB texts from a terminal",
               "zaltro-cli"};
  app.set_version_flag("--version", std::string("zaltro-cli ") + zaltro::ProgramVersion);
  app.require_subcommand(1, 1);

  bool yes = false;
  int game = 2;
  double wait = 10;
  app.add_flag("--yes", yes, "Answer Yes to the questions a command asks (otherwise No)");
  app.add_option("--game", game,
                 "Which game's mission file to take when both a .msn (1) and a .mn2 (2) "
                 "lie beside an archive")
      ->check(CLI::IsMember({1, 2}))
      ->capture_default_str();
  app.add_option("--wait", wait,
                 "Seconds to wait for another program that is writing the same archive")
      ->check(CLI::Range(0.0, 86400.0))
      ->capture_default_str();

  std::string archive, dir, oldName, newName, by, in, out;
  std::vector<std::string> names, files;
  bool force = false;

  CLI::App* list = Command(app, "list", "One line per entry: name, a tab, size in bytes");
  list->add_option("ARCHIVE", archive, "The archive")->required();

  CLI::App* extract = Command(app, "extract", "Write entries (all, or those named) into a folder");
  extract->add_option("ARCHIVE", archive, "The archive")->required();
  extract->add_option("NAME", names, "Entries to write (whole name, letter case ignored)");
  extract->add_option("-C,--directory", dir, "The folder to write into (default: the current one)");
  extract->add_flag("--force", force, "Replace files that exist");

  CLI::App* add = Command(app, "add", "Add files (or replace the data of entries of their name), then save");
  add->add_option("ARCHIVE", archive, "The archive")->required();
  add->add_option("FILE", files, "Files to add")->required();
  add->add_flag("--force", force,
                "Save an archive found damaged (the damaged file is kept as its .BAK); store a "
                "file whose name is longer than 12 characters under its first 12");

  CLI::App* remove = Command(app, "remove", "Remove entries, then save");
  remove->add_option("ARCHIVE", archive, "The archive")->required();
  remove->add_option("NAME", names, "Entries to remove")->required();
  remove->add_flag("--force", force, "Save an archive found damaged (the damaged file is kept as its .BAK)");

  CLI::App* rename = Command(app, "rename", "Rename an entry, then save");
  rename->add_option("ARCHIVE", archive, "The archive")->required();
  rename->add_option("OLD", oldName, "The entry's name")->required();
  rename->add_option("NEW", newName, "Its new name")->required();
  rename->add_flag("--force", force, "Save an archive found damaged (the damaged file is kept as its .BAK)");

  CLI::App* sort = Command(app, "sort", "Sort the entries, then save");
  sort->add_option("ARCHIVE", archive, "The archive")->required();
  sort->add_option("--by", by, "name or type")->required()->check(CLI::IsMember({"name", "type"}));
  sort->add_flag("--force", force, "Save an archive found damaged (the damaged file is kept as its .BAK)");

  CLI::App* create = Command(app, "create", "Write a new archive of these files in this order");
  create->add_option("ARCHIVE", archive, "The archive to write")->required();
  create->add_option("FILE", files, "Files to put in it")->required();
  create->add_flag("--force", force,
                   "Replace an existing archive (kept as its .BAK); store a file whose name is "
                   "longer than 12 characters under its first 12");

  CLI::App* txb2txt = Command(app, "txb2txt", "Decode a TXB file to text");
  CLI::App* txt2txb = Command(app, "txt2txb", "Encode a text file as TXB");
  for (CLI::App* convert : {txb2txt, txt2txb}) {
    convert->add_option("IN", in, "The file to read")->required();
    convert->add_option("OUT", out, "The file to write")->required();
    convert->add_flag("--force", force, "Replace OUT when it exists");
  }

  CLI::App* mission = Command(app, "mission", "Show the mission file beside the archive");
  mission->add_option("ARCHIVE", archive, "The archive")->required();

  CLI::App* check = Command(app, "check", "Report what the game would read differently or refuse");
  check->add_option("ARCHIVE", archive, "The archive")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? ExitDone : ExitUsage;
  }

  zaltro::AppState state;
  state.LockWaitMs = static_cast<int>(wait * 1000);
  TerminalUi ui(std::cerr);
  ui.AnswerYes = yes;
  ui.GameVersion = game;
  Context c{state, ui, std::cout};
  c.Force = force;

  int result = ExitUsage;
  try {
    if (list->parsed()) result = ListCommand(c, archive);
    else if (extract->parsed()) result = ExtractCommand(c, archive, names, dir, force);
    else if (add->parsed()) result = AddCommand(c, archive, files);
    else if (remove->parsed()) result = RemoveCommand(c, archive, names);
    else if (rename->parsed()) result = RenameCommand(c, archive, oldName, newName);
    else if (sort->parsed()) result = SortCommand(c, archive, by);
    else if (create->parsed()) result = CreateCommand(c, archive, files, force);
    else if (txb2txt->parsed()) result = ConvertCommand(c, true, in, out, force);
    else if (txt2txb->parsed()) result = ConvertCommand(c, false, in, out, force);
    else if (mission->parsed()) result = MissionCommand(c, archive);
    else if (check->parsed()) result = CheckCommand(c, archive);
  } catch (const std::exception& e) {
    // The commands catch what they expect; anything else still ends in a message.
    ui.Say("zaltro-cli", e.what());
    result = ExitProblems;
  }

  zaltro::DeleteTempFiles(state);
  // Output that did not reach its file (a full disk, a closed pipe) is not a success.
  std::cout.flush();
  if (!std::cout && result == ExitDone) {
    ui.Say("zaltro-cli", "the output could not be written");
    result = ExitProblems;
  }
  return result;
}
