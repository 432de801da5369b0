// The inputs of create and add (files, -T lists, --exclude, -C, standard input) and the
// entry names they are given.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "archive/archive_writer.h"
#include "cli/commands.h"
#include "platform/file_io.h"

namespace zaltro::cli {

// UsableInputs' look at one input after another: false after a message.
class InputLook {
 public:
  explicit InputLook(const std::string& archive);
  bool Look(Context& c, const std::string& file, FileStamp& stamp);

 private:
  const std::string& archive_;
  std::vector<struct stat> own_;  // the files the save replaces, as found before
  FolderWalker folders_;          // the inputs of a glob share their folder
};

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

// EntryNames for one input: its entry name in name; false when it is refused. With c,
// what refuses or cuts the name is said; without, nothing is. stdinName: the input is
// standard input's copy, named so.
bool NameInput(Context* c, const std::string& input, bool force, const std::string* stdinName,
               std::string& name);

// The names of the -T files, in turn, each ended by a line end (or a NUL with --null); an
// empty one is passed over. False after a message when a list cannot be read.
bool ListedNames(Context& c, const FileList& list, std::vector<std::string>& names);

// The inputs as given (the operands, Given, then the names of the -T lists), less the
// excluded: views of the command line and of the lists' text, each path made when asked.
class GivenInputs {
 public:
  // GatherInputs' reading and checks; false after a message (a usage error). operands:
  // list's, which the inputs keep.
  bool Gather(Context& c, const FileList& list, std::vector<std::string_view> operands);
  std::size_t Count() const { return names_.size(); }
  // Input i's absolute path: from -C's folder when relative; standard input's scratch
  // copy for "-".
  std::string Path(std::size_t i) const;
  bool FromStdin(std::size_t i) const { return i == stdinAt_; }
  const std::string& StdinScratch() const { return stdinScratch_; }

 private:
  std::vector<std::string_view> names_;
  std::deque<std::string> lists_;  // the -T lists' text, which names_ views
  std::string folder_, stdinScratch_;
  std::size_t stdinAt_ = static_cast<std::size_t>(-1);
};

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

// The inputs of create, held without a table: per input what its look found, per entry
// the input it is named after and the one whose data it takes (a later file of the same
// name, letter case ignored, gives the earlier entry its data, as the add does). The
// entries are made one at a time as the writer takes them.
class CreateInputs : public EntryFeed {
 public:
  // TakeInputs for create, the repeated names found on the way; the inputs keep list's
  // operands.
  int Take(Context& c, const std::string& archive, FileList&& list);
  // What the add into an empty table gives (AddFiles): the repeats, each file that cannot
  // be stored; refused receives how many.
  Outcome Add(Ui& ui, int& refused) const;
  void SetFormat(const ArchiveFormat& format) { format_ = &format; }
  std::size_t Inputs() const { return given_.Count(); }

  const ArchiveFormat& Format() const override { return *format_; }
  std::size_t Count() const override { return entries_.size(); }
  int64_t SizeOf(std::size_t i) const override;
  const HogEntry& At(std::size_t i) override;
  bool Unchanged(std::size_t i, const FileStamp& now) const override;

 private:
  // What the look found (its FileStamp, less the two flags every usable input has).
  struct Looked {
    uint64_t Size;
    int64_t MtimeNs, CtimeNs;
    uint64_t Inode, Device;
  };
  std::string NameOf(std::size_t input) const;
  FileStamp StampOf(std::size_t input) const;

  GivenInputs given_;
  bool force_ = false;
  std::string stdinName_;
  std::vector<Looked> looked_;
  std::vector<uint32_t> dataOf_;   // at the first input of a name: the last one of it
  std::vector<uint32_t> entries_;  // the first input of each entry's name
  std::vector<std::pair<std::size_t, std::size_t>> repeats_;  // (input, the one before of its name)
  const ArchiveFormat* format_ = &HogArchiveFormat;
  HogEntry entry_;  // the one At made last
};

}  // namespace zaltro::cli
