// create: a new archive of the given files, to a file or to standard output.
#include "cli/commands.h"

#include <utility>

#include <unistd.h>

#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "cli/command_support.h"
#include "cli/input_files.h"

namespace zaltro::cli {

int CreateCommand(Context& c, const std::string& archive, FileList files,
                  const ArchiveFormat* format) {
  const bool toStdout = IsStream(archive);
  const std::string path = toStdout ? "" : Absolute(archive);
  c.Ui.About = toStdout ? kStandardOutput : path;
  // An archive's bytes on a terminal are of no use to anyone and can upset it.
  if (toStdout && c.OutFd >= 0 && ::isatty(c.OutFd)) {
    c.Ui.Say("an archive is not written to a terminal; redirect standard output or name a file");
    return ExitUsage;
  }
  // No table: each entry is made from its input as the writer takes it, so that a create
  // of 100,000 files holds little more than their names on the command line.
  CreateInputs in;
  if (const int unusable = in.Take(c, path, std::move(files))) return unusable;

  ClearHog(c.State);
  if (!format) format = toStdout ? nullptr : FormatOfName(path);
  if (format) c.State.Format = format;
  in.SetFormat(*c.State.Format);
  // An archive without one of the files asked for is not made. Lists that name nothing
  // make an archive of no entries, as tar makes one.
  int refused = 0;
  const Outcome added = in.Inputs() == 0 ? Outcome() : in.Add(c.Ui, refused);
  const int status = Report(c, added);
  if (refused > 0) return status;

  // A new archive has no mission beside it to rewrite: the mission state stays empty.
  if (!toStdout) return SaveAndReport(c, status, path, c.State.Format, &in);

  // To standard output: written whole into a scratch file first (the writer places each
  // entry at its offset), then copied out. No backup and no mission file.
  const std::string scratch = OutputScratch(c);
  if (scratch.empty()) return ExitProblems;
  std::vector<LeftOutEntry> skipped;
  {
    std::error_code error;
    FileHandle out = OpenForRewriting(scratch, error);
    if (!out.IsOpen()) {
      c.Ui.Say("standard output: " + error.message());
      return ExitProblems;
    }
    Progress progress(c, "writing", in.Count());
    progress.FromWriter();
    const bool written = WriteHog(in, c.Ui, out, &skipped);
    progress.Finish();
    if (!written || out.Close()) {
      c.Ui.Say("nothing was written");
      return ExitProblems;
    }
  }
  c.Out.flush();
  if (!CopyToOutput(c, scratch)) return ExitProblems;
  if (c.Verbose)
    for (size_t i = 0; i < in.Count(); ++i) Written(c, in.At(i).Listed, true);
  Outcome outcome;
  for (LeftOutEntry& s : skipped) outcome.AddProblem(std::move(s.Why));
  return Worse(status, Report(c, outcome));
}

}  // namespace zaltro::cli
