// Which file an archive entry may be extracted to. An entry name comes from the archive,
// that is from whoever made it: it picks a file name inside the folder the user chose and
// never anything else. Used by zaltro-cli's extract and open to the editor's.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_table.h"

namespace zaltro {

// The first control byte (0-31, 127) of name as "0xNN", or "" when it holds none.
std::string ControlByteIn(std::string_view name);

// Why name cannot be a file name of its own inside a folder ("its name is empty", ...),
// or "" when it can. Refused: empty, "." or "..", a "/" or "\", a control byte (0-31, 127).
std::string UnsafeNameReason(const std::string& name);

// The most characters of an entry name the game reads: the header has 13 bytes, the last
// of which it does not take.
inline constexpr size_t GameEntryNameLength = 12;

// Why the game cannot read name as it is given for an entry ("it has 14 characters; the
// game reads at most 12", "it holds a space, ..."), or "" when it can. Refused: more than 12
// characters, a space (the archive stores it as the end of the name), a control byte.
std::string GameNameRefusal(const std::string& name);
// "The game cannot read the name "<name>": <reason>", or "" when it can.
std::string GameNameRefusalText(const std::string& name);

// A file name to propose for an entry in a save dialog: name with every "/", "\" and
// control byte turned into "_", and "_" put before a result that is empty, "." or "..",
// so that confirming the proposal never leaves the folder shown.
std::string ProposedFileName(const std::string& name);

// The name for a message or a listing: control bytes (C0, DEL and the C1 range 0x80-0x9F)
// as "\xNN", everything else as it is. After KeepNamesRawInMessages, the name as it is.
std::string PrintableName(const std::string& name);
// zaltro-cli escapes each whole line it writes for a person, names and paths alike, in one
// reversible way: its messages take names as they are, and are escaped once, at the end.
void KeepNamesRawInMessages();

// One entry of an extraction and what becomes of it.
struct ExtractionStep {
  int Index = -1;       // the entry
  std::string Target;   // the file inside dir it is written to ("" when its name is unsafe)
  std::string Refusal;  // why it is not written (a whole sentence); "" when it is written
  bool Exists = false;  // refused only because a file is there and replacing was not allowed
  bool Absent = false;  // nothing stood under Target when the plan was made
};

// Decides, for the entries at indexes (in that order), where each goes inside dir (an
// existing folder). Refused: an unsafe name; a name under which dir already holds a link,
// a folder or anything but a regular file (what would be written could end up outside
// dir); an existing file unless replace; a name equal, ignoring letter case, to that of an
// earlier step (two entries never land in one file, whatever the file system does with
// letter case). A repeated index is dropped. Entries are numbered from 1 in the messages.
std::vector<ExtractionStep> PlanExtraction(const ArchiveTable& table, const std::vector<int>& indexes,
                                           const std::string& dir, bool replace);

// The same steps handed to take one at a time, each decided just before it is handed over,
// so that a caller that writes each as it comes holds one step, not all of them. Targets
// are not looked at: a step with a target comes as Absent, and the caller, which makes
// each file new (exclusively), calls LookAtTarget for one whose name it finds taken.
void PlanExtractionEach(const ArchiveTable& table, const std::vector<int>& indexes,
                        const std::string& dir, bool replace,
                        const std::function<void(const ExtractionStep&)>& take);

// The plan's rules for what stands under step.Target (in dir, under the file name name):
// sets Refusal (a link, a folder, not a regular file, an existing file unless replace),
// Exists and Absent as PlanExtraction does.
void LookAtTarget(ExtractionStep& step, const std::string& dir, const std::string& name,
                  bool replace, const char* verb = "extracted");

// PlanExtraction's rules for files of other names than the entries' own (an entry written
// as "<name>.txt"): FileName is the file name the entry is to get inside dir; verb ends
// the refusals ("is not <verb>: ...").
struct NamedEntry {
  int Index = -1;
  std::string FileName;
};
std::vector<ExtractionStep> PlanWrites(const std::vector<NamedEntry>& named,
                                       const std::string& dir, bool replace, const char* verb);

}  // namespace zaltro
