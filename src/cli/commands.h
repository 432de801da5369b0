// The commands of zaltro-cli. Each one runs the editor's plain operations
// (app/plain_operations.h) on what its arguments name and returns the exit code that
// their outcomes give. They live by job: archive_commands.cpp (list, extract, add, remove,
// rename, sort), create_command.cpp, text_commands.cpp (txb2txt, txt2txb, export, import),
// media_commands.cpp (info, export --as), check_commands.cpp (mission, check), over what
// they share (command_support.h) and the inputs of create and add (input_files.h).
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/terminal_ui.h"
#include "app/plain_operations.h"
#include "app/app_state.h"

namespace zaltro::cli {

enum ExitCode {
  ExitDone = 0,
  ExitProblems = 1,  // done with problems, or refused
  ExitUsage = 2,     // usage error or input that cannot be read
};

// 0 done, 1 done with problems or refused.
int ExitFor(const Outcome& outcome);

// The name that stands for standard input or standard output.
inline constexpr const char* StandardStream = "-";

// What every command has at hand.
struct Context {
  AppState& State;
  TerminalUi& Ui;
  std::ostream& Out;
  // add, remove, rename, sort, import: save an archive the reader found damaged, keeping
  // the damaged file itself as the backup. extract, export, create, convert: replace
  // files that exist.
  bool Force = false;
  // The writing commands leave the mission file beside the archive as it is.
  bool NoMission = false;
  // One line per entry or file written.
  bool Verbose = false;
  // Standard input and output as descriptors, for data (archives, entries, texts).
  int InFd = 0;
  int OutFd = 1;
  // Long work shows a progress line here (standard error when it is a terminal), or -1.
  int ProgressFd = -1;
};

enum class ListFormat { Plain, Long, Json };

// The files (create, add) or entry patterns (extract) a command is given, as tar takes them.
struct FileList {
  std::vector<std::string> Given;      // on the command line, in order
  // create and add: the operands, taken from the command line before it is parsed (they
  // come before Given).
  std::vector<std::string_view> Operands;
  std::vector<std::string> FilesFrom;  // -T: files of names, one a line ("-": standard input)
  bool Null = false;                   // --null: the names in them end in a NUL byte instead
  std::vector<std::string> Exclude;    // --exclude: shell patterns of what to leave out
  std::string Directory;               // -C (create, add): relative inputs are taken from it
  std::string StdinName;               // --name: the entry name of the input "-"
};

int ListCommand(Context& c, const std::string& archive, const std::vector<std::string>& patterns,
                ListFormat format);
int ExtractCommand(Context& c, const std::string& archive, const FileList& patterns,
                   const std::string& dir, bool toStdout);
// With Force, a file name of more than 12 characters is stored under its first 12.
int AddCommand(Context& c, const std::string& archive, const FileList& files);
int RemoveCommand(Context& c, const std::string& archive, const std::vector<std::string>& patterns);
int RenameCommand(Context& c, const std::string& archive, const std::string& oldName,
                  const std::string& newName);
// by: "name" or "type".
int SortCommand(Context& c, const std::string& archive, const std::string& by);
// format: what to write (nullptr: the one the archive's name says, else HOG). The files'
// operands are kept for the whole command (moved in, they are not copied).
int CreateCommand(Context& c, const std::string& archive, FileList files,
                  const ArchiveFormat* format);
// toText: TXB to text, else text to TXB.
int ConvertCommand(Context& c, bool toText, const std::string& in, const std::string& out);
int ExportCommand(Context& c, const std::string& archive, const std::string& entry,
                  const std::string& out);
int ImportCommand(Context& c, const std::string& archive, const std::string& in,
                  const std::string& entry);
// The summary of what an entry holds (bitmaps, sounds, palette, font, music), as text or
// as one JSON object.
int InfoCommand(Context& c, const std::string& archive, const std::string& entry, bool json);
// as: "png", "wav" or "mid"; palette: the entry the bitmaps are drawn through ("": the one
// the archive pairs with them).
int ExportMediaCommand(Context& c, const std::string& archive, const std::vector<std::string>& entries,
                       const std::string& as, const std::string& palette, const std::string& dir);
int MissionCommand(Context& c, const std::string& archive);
int CheckCommand(Context& c, const std::string& archive, bool json);

}  // namespace zaltro::cli
