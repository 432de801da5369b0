// txb2txt, txt2txb, export and import of a TXB entry: the commands over the game's texts.
#include "cli/commands.h"

#include "app/text_commands.h"
#include "archive/hog.h"
#include "archive/safe_names.h"
#include "cli/command_support.h"
#include "platform/paths.h"

namespace zaltro::cli {

// Settles the refusals that need no conversion first, then converts from path to path; standard
// input and output take part through a spool file and a scratch file, since ConvertFile is given
// names, not streams.
int ConvertCommand(Context& c, bool toText, const std::string& in, const std::string& out) {
  const bool fromStdin = IsStream(in);
  const bool toStdout = IsStream(out);
  std::string input = fromStdin ? "" : Absolute(in);
  const std::string output = toStdout ? "" : Absolute(out);
  c.Ui.About = fromStdin ? kStandardInput : input;
  if (!fromStdin && !Readable(c, input)) return ExitUsage;
  // Tested before the existence check and whatever c.Force says, so --force does not let a file be
  // converted onto itself.
  if (!fromStdin && !toStdout && SameFile(input, output)) {
    c.Ui.Say("the input and the output are the same file");
    return ExitUsage;
  }
  if (!toStdout && !c.Force && NameTaken(output)) {
    c.Ui.Say(output + " already exists (--force replaces it)");
    return ExitProblems;
  }
  // Comes before SpoolInput, so a failure here ends the command before standard input is spooled.
  if (!CompanionReady(c)) return ExitUsage;
  if (fromStdin) {
    input = SpoolInput(c);
    if (input.empty()) return ExitUsage;
  }
  const std::string target = toStdout ? OutputScratch(c) : output;
  if (target.empty()) return ExitProblems;
  const int status = Report(c, ConvertFile(c.State, c.Ui, toText, input, target));
  // Standard output receives the text only after a conversion that ended with ExitDone; any other
  // status is returned without a copy.
  if (status != ExitDone || !toStdout) return status;
  c.Out.flush();
  return CopyToOutput(c, target) ? ExitDone : ExitProblems;
}

int ExportCommand(Context& c, const std::string& archive, const std::string& entryName,
                  const std::string& out) {
  const bool toStdout = IsStream(out);
  // Before the archive is loaded: that makes its folder the current one.
  const std::string here = Absolute(".");
  const std::string given = out.empty() || toStdout ? "" : Absolute(out);
  int index = -1;
  // The index, not the status, decides whether to go on; a status returned along with a found
  // entry is kept and merged by Worse below.
  int status = LoadAndFind(c, archive, entryName, index);
  if (index < 0) return status;
  const HogEntry& entry = c.State.Entries[static_cast<size_t>(index)];
  // The editor's question, answered by --yes.
  if (!ConfirmTxbExport(c.Ui, entry.Listed)) return ExitProblems;
  // The editor's proposal, in the current folder: a name from the archive never leaves it.
  std::string output;
  if (toStdout) {
    output = OutputScratch(c);
    if (output.empty()) return ExitProblems;
  } else {
    output = given.empty()
                 ? JoinPath(here, ProposedFileName(BeforeLastDot(UnpaddedName(entry)) + ".txt"))
                 : given;
    // Covers the proposed name as well as a given one.
    if (!c.Force && NameTaken(output)) {
      c.Ui.Say(output + " already exists (--force replaces it)");
      return ExitProblems;
    }
  }
  if (!CompanionReady(c)) return ExitUsage;
  const Outcome exported = ExportEntryText(c.State, c.Ui, index, output);
  status = Worse(status, Report(c, exported));
  if (!exported.DidSomething()) return status;
  if (toStdout) {
    c.Out.flush();
    if (!CopyToOutput(c, output)) return ExitProblems;
  } else {
    Written(c, FileNameOnly(output));
  }
  return status;
}

int ImportCommand(Context& c, const std::string& archive, const std::string& in,
                  const std::string& entryName) {
  const bool fromStdin = IsStream(in);
  // A file lends its name to the entry through ImportedEntryName; standard input has none to lend.
  if (fromStdin && entryName.empty()) {
    c.Ui.Say("a text from standard input needs the ENTRY name it is to have");
    return ExitUsage;
  }
  // Resolved before LoadForWriting, because loading an archive changes the current folder and a
  // relative path would then point elsewhere.
  std::string input = fromStdin ? "" : Absolute(in);
  if (!fromStdin) {
    c.Ui.About = input;
    if (!Readable(c, input)) return ExitUsage;
  }
  // A nonzero result is itself the exit status.
  if (const int failed = LoadForWriting(c, archive)) return failed;
  if (!CompanionReady(c)) return ExitUsage;
  if (fromStdin) {
    input = SpoolInput(c);
    if (input.empty()) return ExitUsage;
  }
  int status = ReadMissionToRewrite(c);
  const Outcome imported = ImportEntryText(
      c.State, c.Ui, input, entryName.empty() ? ImportedEntryName(input) : entryName);
  status = Worse(status, Report(c, imported));
  // An import that did nothing ends here, before the archive is saved; otherwise SaveAndReport is
  // handed the worse of the statuses so far.
  if (!imported.DidSomething()) return status;
  return SaveAndReport(c, status);
}

}  // namespace zaltro::cli
