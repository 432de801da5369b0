// mission and check: the mission file beside an archive, and what the game would make of both.
#include "cli/commands.h"

#include "app/game_check.h"
#include "app/mission_commands.h"
#include "archive/safe_names.h"
#include "cli/command_support.h"
#include "cli/json_text.h"
#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/temp_files.h"

namespace zaltro::cli {

int MissionCommand(Context& c, const std::string& archive) {
  const std::string path = Absolute(archive);
  c.Ui.About = path;
  if (!Readable(c, path)) return ExitUsage;
  // Judged by what the archive holds, as every other command judges it: a movie library
  // under any name has no mission.
  {
    std::error_code error;
    const FileHandle file = OpenForReading(path, error);
    if (const ArchiveFormat* format = file.IsOpen() ? FormatOfFile(file) : nullptr) c.State.Format = format;
  }
  if (!FindMissionFile(c.State, c.Ui, path)) {
    c.Ui.Say("no mission file lies beside " + path);
    return ExitProblems;
  }
  const std::string name = c.State.Mission.FileName;  // the reader puts the path there
  c.Ui.About = JoinPath(PathOnly(path), name);
  const bool whole = LoadMission(c.State, c.Ui, c.Ui.About);
  // The model in the layout of a mission file, headed by a comment naming the file read,
  // so that the output reads back as a mission file. Control bytes are escaped as list
  // escapes them, so that a value cannot move the terminal's cursor or end a line.
  const Charset shown = CharsetFor(c.OutFd);
  const std::string text = MissionFileText(c.State.Mission);
  std::string lines = "; " + Escaped(name, shown) + "\n";
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines += Escaped(line, shown) + '\n';
      line.clear();
    } else {
      line += text[i];
    }
  }
  if (!line.empty()) lines += Escaped(line, shown) + '\n';
  c.Out << lines;
  return whole ? ExitDone : ExitProblems;
}

namespace {

// Check's JSON form gives the counts before the findings, so its findings wait for the end
// of the check: as their JSON text, in memory up to a megabyte and past that in a scratch
// file (as sort spills to the temporary folder), so that an archive with a finding for every
// other one of its hundreds of thousands of entries holds no more than the text form does.
class HeldFindings {
 public:
  explicit HeldFindings(Context& c) : c_(c) {}
  // Nothing more is held after a failure (said once).
  void Hold(const std::string& text) {
    if (failed_) return;
    held_ += text;
    if (held_.size() >= kInMemory) Spill();
  }
  // After the check, before anything is printed: all of them held. False after a message.
  bool Complete() {
    if (failed_ || scratch_.empty()) return !failed_;
    if (!Spill()) return false;
    if (const std::error_code error = file_.Close()) return Fail(error);
    return true;
  }
  // The findings held, after what c.Out was given before. False after a message.
  bool WriteOut() {
    if (scratch_.empty()) {
      c_.Out << held_;
      return true;
    }
    c_.Out.flush();
    return CopyToOutput(c_, scratch_);
  }

 private:
  static constexpr size_t kInMemory = 1 << 20;
  bool Spill() {
    if (scratch_.empty()) {
      scratch_ = OutputScratch(c_);
      if (scratch_.empty()) return failed_ = true, false;
      std::error_code error;
      file_ = OpenForRewriting(scratch_, error);
      if (!file_.IsOpen()) return Fail(error);
    }
    if (!WriteAll(file_.Fd(), held_.data(), held_.size())) return Fail(LastError());
    held_.clear();
    return true;
  }
  bool Fail(const std::error_code& error) {
    c_.Ui.Say("a scratch file for standard output could not be written: " + TempDirectory() + ": " +
              error.message());
    failed_ = true;
    return false;
  }
  Context& c_;
  std::string held_;
  std::string scratch_;
  FileHandle file_;
  bool failed_ = false;
};

}  // namespace

int CheckCommand(Context& c, const std::string& archive, bool json) {
  const std::string path = Absolute(archive);
  c.Ui.About = path;
  if (!Readable(c, path)) return ExitUsage;
  // Each finding is printed (the text form) or held as its JSON text as the check makes it.
  int problems = 0, warnings = 0;
  const Charset shown = CharsetFor(c.OutFd);
  HeldFindings held(c);
  std::string text;
  const bool checked = CheckArchive(c.State, c.Ui, path, [&](Finding&& f) {
    const bool problem = f.Level == FindingLevel::Problem;
    (problem ? problems : warnings)++;
    if (!json) {
      c.Out << Escaped(FindingLine(f), shown) << '\n';
      return;
    }
    text = problems + warnings == 1 ? "\n" : ",\n";
    text += problem ? "{\"level\":\"problem\"" : "{\"level\":\"warning\"";
    text += ",\"kind\":";
    text += JsonText(f.Kind);
    text += ",\"where\":";
    text += JsonText(f.Where);
    text += ",\"text\":";
    text += JsonText(f.Text);
    text += '}';
    held.Hold(text);
  });
  if (!checked || (json && !held.Complete())) return ExitUsage;
  if (json) {
    c.Out << "{\"archive\":" << JsonText(path) << ",\"problems\":" << problems
          << ",\"warnings\":" << warnings << ",\"findings\":[";
    if (!held.WriteOut()) return ExitUsage;
    c.Out << (problems + warnings == 0 ? "]}\n" : "\n]}\n");
  } else {
    c.Ui.Note(std::to_string(problems) + (problems == 1 ? " problem, " : " problems, ") +
              std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings"));
  }
  return problems > 0 || c.State.HogDamagedAfter >= 0 ? ExitProblems : ExitDone;
}

}  // namespace zaltro::cli
