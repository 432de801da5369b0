// The inputs of create and add (files, -T lists, --exclude, -C, standard input) and the
// entry names they are given.
#pragma once

#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/file_io.h"

namespace zaltro::cli {

// The files an archive is to be made of: each must be readable, and none may be a file
// that saving the archive replaces (the archive, its backup). archive "" when the archive
// goes to standard output. looked receives what each file was found to be (one stat each),
// which the add takes instead of asking again.
bool UsableInputs(Context& c, const std::string& archive, const std::vector<std::string>& files,
                  std::vector<FileStamp>& looked);

// The entry name of each input: its file name, which the game must be able to read. A name
// of more than 12 characters is refused, or with force cut to its first 12 (said); one with a
// space or a control byte is refused. False, before anything is written, when one is refused.
// The input stdinScratch (standard input's copy) is named stdinName instead.
bool EntryNames(Context& c, const std::vector<std::string>& inputs, bool force,
                std::vector<std::string>& names, const std::string& stdinScratch = "",
                const std::string& stdinName = "");

// The names of the -T files, in turn, each ended by a line end (or a NUL with --null); an
// empty one is passed over. False after a message when a list cannot be read.
bool ListedNames(Context& c, const FileList& list, std::vector<std::string>& names);

// The input files of create and add: the given ones, then those of the -T lists, less the
// excluded, taken from -C's folder when relative, made absolute. The input "-" is standard
// input, copied into a scratch file whose entry name is --name (stdinScratch receives the
// scratch file's path). False after a message (a usage error).
bool GatherInputs(Context& c, const FileList& list, std::vector<std::string>& inputs,
                  std::string& stdinScratch);

// The inputs of add or create, gathered, looked at and named (the three above, in turn).
struct Inputs {
  std::vector<std::string> Paths;
  std::vector<FileStamp> Looked;
  std::vector<std::string> Names;
};
// ExitDone when every input can be used, else the exit status the command ends with.
int TakeInputs(Context& c, const std::string& archive, const FileList& list, Inputs& in);

}  // namespace zaltro::cli
