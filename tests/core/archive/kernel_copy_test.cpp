// Large entries are copied file to file by the kernel where it can. Where it cannot (an
// older kernel, a file system without support, files on two file systems) the writer moves
// the data through memory instead; the archive must come out the same either way. A child
// process makes the kernel refuse the copy with a syscall filter, since this machine's
// kernel would otherwise always accept it.
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "app/entry_commands.h"
#include "platform/file_io.h"
#include "app/hog_commands.h"
#include "app/hog_save.h"
#include "child_process.h"
#include "hog_fixture.h"

namespace zaltro::test {
namespace {

const char kNoFilter[] = "this system cannot filter syscalls";

// From now on copy_file_range in this process answers -answer (0: copies nothing).
std::string RefuseKernelCopy(int answer) {
  return RefuseSystemCall(SYS_copy_file_range, answer) ? "" : kNoFilter;
}


struct KernelAnswer {
  const char* how;
  int answer;  // -1: no filter, the kernel copies
};
const KernelAnswer kAnswers[] = {
    {"the kernel copies", -1},  {"not on this system (ENOSYS)", ENOSYS},
    {"two file systems (EXDEV)", EXDEV},  {"not these files (EINVAL)", EINVAL},
    {"not supported (EOPNOTSUPP)", EOPNOTSUPP},  {"copies nothing", 0},
};

class KernelCopy : public HogTest {
 protected:
  // For each way the kernel may answer: loads old, makes the edit, saves the table as a
  // new file where the kernel answers so, and compares that file with expected.
  void SavesTheSameWhateverTheKernelAnswers(const std::string& old, const std::string& expected,
                                            const std::function<void()>& edit) {
    for (const KernelAnswer& c : kAnswers) {
      SCOPED_TRACE(c.how);
      state = AppState{};
      ui = ScriptedUi{};
      const std::string path = Put("IN.HOG", old);
      const std::string target = Path("OUT.HOG");
      std::filesystem::remove(target);
      Load(path);
      edit();
      ui.Messages.clear();
      const std::string report = SaveAsWhereTheKernelAnswers(c.answer, path, target);
      if (report == kNoFilter) GTEST_SKIP() << report;
      EXPECT_EQ(report, "");
      EXPECT_TRUE(ReadFile(target) == expected) << ReadFile(target).size() << " bytes";
      std::filesystem::remove(Path("PROBE"));
    }
  }

  // Saves the table as target in a child process whose copy_file_range answers -answer
  // (-1: no filter): "" when saved without a message, else what went wrong.
  std::string SaveAsWhereTheKernelAnswers(int answer, const std::string& source, const std::string& target) {
    return RunInChild([&]() -> std::string {
      if (answer >= 0) {
        const std::string refused = RefuseKernelCopy(answer);
        if (!refused.empty()) return refused;
        // The filter is in place: a copy between two real files gets the answer.
        std::error_code error;
        FileHandle from = OpenForReading(source, error);
        FileHandle to = CreateNewFile(Path("PROBE"), error);
        errno = 0;
        const ssize_t n = copy_file_range(from.Fd(), nullptr, to.Fd(), nullptr, 100, 0);
        if (n != (answer == 0 ? 0 : -1) || errno != answer) return "the filter did not take";
      }
      ui.DialogAnswers.push_back(target);
      if (!SaveHogAs(state, ui)) return "Save As failed: " + ui.Transcript();
      if (!ui.Messages.empty()) return "messages: " + ui.Transcript();
      // The table taken for the written file (its digest the writer's) is that file read back.
      AppState again;
      ScriptedUi quiet;
      if (!LoadHog(again, quiet, target)) return "the written file cannot be read: " + quiet.Transcript();
      if (again.Entries != state.Entries || again.HogDigest != state.HogDigest)
        return "the table after the save is not the written file read back";
      return "";
    });
  }
};


TEST_F(KernelCopy, ArchiveIsTheSameWhenTheKernelRefusesToCopy) {
  // Around the size from which the kernel copies, inside the archive and outside it: two
  // large entries in a row, small ones between them that are gathered in memory, and a
  // renamed one, whose header in the archive is not the one it gets, and one larger than
  // a gathered write moved to the end, where it no longer stands as in the archive.
  const std::string inBig = Pattern(70000, 1), inNext = Pattern(100000, 2), inSmall = Pattern(300, 3),
                    inEdge = Pattern(65536, 4), inLast = Pattern(80000, 5),
                    inMoved = Pattern(1100000, 8);
  const std::string outBig = Pattern(250001, 6), outBelow = Pattern(65535, 7), outTiny = "t";
  const std::string old = MakeHog({{"IN_BIG.DAT", inBig},
                                   {"IN_NEXT.DAT", inNext},
                                   {"IN_SMALL.DAT", inSmall},
                                   {"IN_EDGE.DAT", inEdge},
                                   {"IN_LAST.DAT", inLast},
                                   {"IN_MOVED.DAT", inMoved}});
  const std::string expected = MakeHog({{"IN_BIG.DAT", inBig},
                                        {"IN_NEXT.DAT", inNext},
                                        {"IN_SMALL.DAT", inSmall},
                                        {"RENAMED.DAT", inEdge},
                                        {"IN_LAST.DAT", inLast},
                                        {"OUT_BIG.DAT", outBig},
                                        {"BELOW.DAT", outBelow},
                                        {"TINY.DAT", outTiny},
                                        {"IN_MOVED.DAT", inMoved}});
  SavesTheSameWhateverTheKernelAnswers(old, expected, [&] {
    ui.Selected = 3;
    ui.InputAnswers.push_back("RENAMED.DAT");
    ASSERT_TRUE(RenameFile(state, ui)) << ui.Transcript();
    ASSERT_GE(AddOrReplaceEntry(state, ui, "OUT_BIG.DAT", Put("OUT_BIG.DAT", outBig)), 0);
    ASSERT_GE(AddOrReplaceEntry(state, ui, "BELOW.DAT", Put("BELOW.DAT", outBelow)), 0);
    ASSERT_GE(AddOrReplaceEntry(state, ui, "TINY.DAT", Put("TINY.DAT", outTiny)), 0);
    std::rotate(state.Entries.begin() + 5, state.Entries.begin() + 6, state.Entries.end());
  });
}

// Files added at the end of an archive that is otherwise as it was read: the old archive
// goes over as it stands, by the kernel where it can, else entry by entry; the same bytes
// either way; a renamed entry (a header that is no longer the one in the archive) makes
// the save take every entry on its own.
TEST_F(KernelCopy, AnArchiveAddedToAtItsEndIsTheSameWhenTheKernelRefusesToCopy) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < 400; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "E%03d.DAT", i);
    entries.emplace_back(name, Pattern(i % 50 == 7 ? 70000 + static_cast<size_t>(i) : static_cast<size_t>(i * 13 % 700), i));
  }
  const std::string old = MakeHog(entries);
  const std::string small = Pattern(123, 900), large = Pattern(150000, 901);
  auto withAdded = entries;
  withAdded.emplace_back("SMALL.DAT", small);
  withAdded.emplace_back("LARGE.DAT", large);
  const std::string expected = MakeHog(withAdded);
  SavesTheSameWhateverTheKernelAnswers(old, expected, [&] {
    ASSERT_GE(AddOrReplaceEntry(state, ui, "SMALL.DAT", Put("SMALL.DAT", small)), 0);
    ASSERT_GE(AddOrReplaceEntry(state, ui, "LARGE.DAT", Put("LARGE.DAT", large)), 0);
  });

  // A rename in the old part: its new header is written, not the archive's.
  state = AppState{};
  ui = ScriptedUi{};
  const std::string path = Put("IN.HOG", old);
  Load(path);
  ASSERT_GE(AddOrReplaceEntry(state, ui, "SMALL.DAT", Put("SMALL.DAT", small)), 0);
  ui.Selected = 123;
  ui.InputAnswers.push_back("RENAMED.DAT");
  ASSERT_TRUE(RenameFile(state, ui)) << ui.Transcript();
  ui.Messages.clear();
  ASSERT_TRUE(SaveHog(state, ui)) << ui.Transcript();
  auto renamed = entries;
  renamed[123].first = "RENAMED.DAT";
  renamed.emplace_back("SMALL.DAT", small);
  EXPECT_TRUE(ReadFile(path) == MakeHog(renamed));
}

// What the kernel copies goes a few megabytes at a time (each started on its way to the
// disk): an archive larger than that, taken over whole (an add at the end) or as one run
// of large entries (the first removed), comes out the same whatever the kernel answers.
TEST_F(KernelCopy, ArchivesOfSeveralPiecesAreTheSameWhenTheKernelRefusesToCopy) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < 14; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, i < 7 ? "BIG%d.DAT" : "SMALL%d.DAT", i);
    entries.emplace_back(name, Pattern(i < 7 ? 2500000 + static_cast<size_t>(i) * 4097 : static_cast<size_t>(i) * 211, i));
  }
  const std::string old = MakeHog(entries);
  const std::string added = Pattern(5000, 99);
  auto withAdded = entries;
  withAdded.emplace_back("ADDED.DAT", added);
  SavesTheSameWhateverTheKernelAnswers(old, MakeHog(withAdded), [&] {
    ASSERT_GE(AddOrReplaceEntry(state, ui, "ADDED.DAT", Put("ADDED.DAT", added)), 0);
  });
  const auto withoutFirst = std::vector<std::pair<std::string, std::string>>(entries.begin() + 1, entries.end());
  SavesTheSameWhateverTheKernelAnswers(old, MakeHog(withoutFirst), [&] { RemoveEntry(state, 0); });
}

}  // namespace
}  // namespace zaltro::test
