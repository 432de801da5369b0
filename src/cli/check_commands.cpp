// mission and check: the mission file beside an archive, and what the game would make of both.
#include "cli/commands.h"

#include "app/game_check.h"
#include "app/mission_commands.h"
#include "archive/safe_names.h"
#include "cli/command_support.h"
#include "cli/json_text.h"
#include "platform/paths.h"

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

int CheckCommand(Context& c, const std::string& archive, bool json) {
  const std::string path = Absolute(archive);
  c.Ui.About = path;
  if (!Readable(c, path)) return ExitUsage;
  std::vector<Finding> findings;
  if (!CheckArchive(c.State, c.Ui, path, findings)) return ExitUsage;
  int problems = 0, warnings = 0;
  for (const Finding& f : findings) (f.Level == FindingLevel::Problem ? problems : warnings)++;
  if (json) {
    c.Out << "{\"archive\":" << JsonText(path) << ",\"problems\":" << problems
          << ",\"warnings\":" << warnings << ",\"findings\":[";
    bool first = true;
    for (const Finding& f : findings) {
      c.Out << (first ? "\n" : ",\n") << "{\"level\":\""
            << (f.Level == FindingLevel::Problem ? "problem" : "warning")
            << "\",\"kind\":" << JsonText(f.Kind) << ",\"where\":" << JsonText(f.Where) << ",\"text\":" << JsonText(f.Text) << "}";
      first = false;
    }
    c.Out << (first ? "]}\n" : "\n]}\n");
  } else {
    const Charset shown = CharsetFor(c.OutFd);
    for (const Finding& f : findings) c.Out << Escaped(FindingLine(f), shown) << '\n';
    c.Ui.Note(std::to_string(problems) + (problems == 1 ? " problem, " : " problems, ") +
              std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings"));
  }
  return problems > 0 || c.State.HogDamagedAfter >= 0 ? ExitProblems : ExitDone;
}

}  // namespace zaltro::cli
