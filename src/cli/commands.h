// The commands of zaltro-cli. Each one runs the editor's own core code with the terminal
// seam and returns the exit code.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/terminal_ui.h"
#include "shell/app_state.h"

namespace zaltro::cli {

enum ExitCode {
  ExitDone = 0,
  ExitProblems = 1,  // done, but something was skipped, refused or found
  ExitUsage = 2,     // usage error or input that cannot be read
};

// What every command has at hand.
struct Context {
  AppState& State;
  TerminalUi& Ui;
  std::ostream& Out;
  // add, remove, rename, sort: save an archive the reader found damaged, keeping the
  // damaged file itself as the backup.
  bool Force = false;
};

int ListCommand(Context& c, const std::string& archive);
int ExtractCommand(Context& c, const std::string& archive, const std::vector<std::string>& names,
                   const std::string& dir, bool force);
// With Force, a file name of more than 12 characters is stored under its first 12.
int AddCommand(Context& c, const std::string& archive, const std::vector<std::string>& files);
int RemoveCommand(Context& c, const std::string& archive, const std::vector<std::string>& names);
int RenameCommand(Context& c, const std::string& archive, const std::string& oldName,
                  const std::string& newName);
// by: "name" or "type".
int SortCommand(Context& c, const std::string& archive, const std::string& by);
int CreateCommand(Context& c, const std::string& archive, const std::vector<std::string>& files,
                  bool force);
// toText: TXB to text, else text to TXB.
int ConvertCommand(Context& c, bool toText, const std::string& in, const std::string& out,
                   bool force);
int MissionCommand(Context& c, const std::string& archive);
int CheckCommand(Context& c, const std::string& archive);

}  // namespace zaltro::cli
