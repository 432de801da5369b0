// create of many files: the entries made one at a time from the inputs, read back byte for
// byte and by PhysicsFS, repeats, files that go or change before they are written, a kill.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cli/command_support.h"
#include "cli/input_files.h"
#include "app/hog_commands.h"
#include "cli_run.h"
#include "physfs_entries.h"
#include "temp_home.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

class CliCreateMany : public CliFolderTest {
 protected:
  // In a/ and b/, count files each; every tenth name of b/ is one of a/ in capitals.
  // Returns the arguments (a/ then b/) and the entries an archive of them holds.
  std::vector<std::pair<std::string, std::string>> MakeFiles(int count, std::vector<std::string>& args,
                                                              std::vector<std::string>& repeats) {
    fs::create_directories(work / "a");
    fs::create_directories(work / "b");
    std::vector<std::pair<std::string, std::string>> entries;
    std::map<std::string, size_t> at;
    for (const char* folder : {"a", "b"}) {
      for (int i = 0; i < count; ++i) {
        const bool again = folder[0] == 'b' && i % 10 == 0;
        const std::string name = (again ? "A" : folder) + std::to_string(i) + ".DAT";
        const std::string data = std::string(folder) + std::to_string(i) + std::string(static_cast<size_t>(i % 7), 'x');
        Write(std::string(folder) + "/" + name, data);
        args.push_back(std::string(folder) + "/" + name);
        std::string key = name;
        for (char& ch : key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (at.count(key)) {
          entries[at[key]].second = data;  // the later file's data, in the earlier entry's place
          repeats.push_back(name);
        } else {
          at[key] = entries.size();
          entries.push_back({name, data});
        }
      }
    }
    return entries;
  }
};

TEST_F(CliCreateMany, EntriesInTheOrderGivenWithTheLastDataOfEachName) {
  std::vector<std::string> files, repeats;
  const auto entries = MakeFiles(1500, files, repeats);
  ASSERT_EQ(repeats.size(), 150u);
  std::string names;
  for (const auto& e : entries) names += e.first + "\n";
  std::map<std::string, std::string> byName(entries.begin(), entries.end());
  for (const char* archive : {"many.hog", "many.mvl"}) {
    SCOPED_TRACE(archive);
    std::vector<std::string> args = {"create", archive, "-v"};
    args.insert(args.end(), files.begin(), files.end());
    const CliResult r = Run(args);
    EXPECT_EQ(r.Exit, 1);  // the repeats are problems
    EXPECT_EQ(r.Out, names);
    size_t said = 0;
    for (size_t at = 0; (at = r.Err.find("given before; its data takes that file's place", at)) != std::string::npos; ++at)
      ++said;
    EXPECT_EQ(said, repeats.size());
    EXPECT_NE(r.Err.find((work / "b" / "A0.DAT").string() + " has the name of " + (work / "a" / "a0.DAT").string()),
              std::string::npos)
        << r.Err.substr(0, 400);
    EXPECT_EQ(Read(archive), std::string(archive).ends_with(".mvl") ? MakeMvl(entries) : MakeHog(entries));
    EXPECT_EQ(PhysfsEntries(work / archive), byName);
  }
}

// The files are looked at before anything is written and opened as they are written: one
// gone by then is left out (said; the archive holds the rest), one changed stops the write.
TEST_F(CliCreateMany, AFileGoneOrChangedAfterItWasLookedAt) {
  for (const bool gone : {true, false}) {
    for (const char* archive : {"n.hog", "n.mvl"}) {
      SCOPED_TRACE(std::string(archive) + (gone ? " gone" : " changed"));
      Write("f1", "one");
      Write("f2", "two");
      Write("f3", "three");
      fs::remove(work / archive);
      std::ostringstream err, out;
      AppState state;
      cli::TerminalUi ui(err);
      cli::Context c{state, ui, out};
      c.OutFd = -1;
      c.Verbose = true;
      cli::FileList list;
      const std::vector<std::string> given = {(work / "f1").string(), (work / "f2").string(), (work / "f3").string()};
      list.Operands.assign(given.begin(), given.end());
      cli::CreateInputs in;
      const std::string path = (work / archive).string();
      ASSERT_EQ(in.Take(c, path, std::move(list)), cli::ExitDone) << err.str();
      const ArchiveFormat* format = FormatOfName(path);
      in.SetFormat(*format);
      if (gone) {
        fs::remove(work / "f2");
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Write("f2", "TWO");
      }
      const int status = cli::SaveAndReport(c, cli::ExitDone, path, format, &in);
      EXPECT_EQ(status, cli::ExitProblems);
      if (gone) {
        EXPECT_NE(err.str().find("Couldn't find file " + given[1]), std::string::npos) << err.str();
        const std::vector<std::pair<std::string, std::string>> kept = {{"f1", "one"}, {"f3", "three"}};
        EXPECT_EQ(Read(archive), std::string(archive).ends_with(".mvl") ? MakeMvl(kept) : MakeHog(kept));
        EXPECT_EQ(out.str(), "f1\nf3\n");
      } else {
        EXPECT_NE(err.str().find("The file " + given[1] + " has changed since it was added"), std::string::npos)
            << err.str();
        EXPECT_FALSE(Exists(archive));
        EXPECT_EQ(out.str(), "");
      }
    }
  }
}

// A create over an archive (--force) killed at any moment leaves the old archive or the
// whole new one, never a part of it.
TEST_F(CliCreateMany, KilledAtAnyMomentTheTargetIsTheOldOrTheWholeNewOne) {
  std::vector<std::string> files, repeats;
  auto entries = MakeFiles(3000, files, repeats);
  Write("big.dat", std::string(48 << 20, 'b'));
  files.push_back("big.dat");
  entries.push_back({"big.dat", std::string(48 << 20, 'b')});
  const std::string old = MakeHog({{"old.txt", "the old archive"}});
  const std::string fresh = MakeHog(entries);
  std::vector<std::string> args = {"create", "--force", "t.hog"};
  args.insert(args.end(), files.begin(), files.end());
  bool sawOld = false;
  for (const int ms : {0, 10, 30, 60, 120, 250, 500}) {
    SCOPED_TRACE("killed after " + std::to_string(ms) + " ms");
    Write("t.hog", old);
    fs::remove(work / "t.BAK");
    const pid_t pid = StartCli(args, work);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    ::kill(pid, SIGKILL);
    WaitCli(pid);
    const std::string now = Read("t.hog");
    EXPECT_TRUE(now == old || now == fresh) << now.size();
    if (now == fresh) {
      EXPECT_EQ(Read("t.BAK"), old);
    }
    sawOld = sawOld || now == old;
  }
  EXPECT_TRUE(sawOld);  // the first kill at least came before the new archive was in place
  const CliResult again = Run(args);
  EXPECT_EQ(again.Exit, 1) << again.Err.substr(0, 300);  // the repeats
  EXPECT_EQ(Read("t.hog"), fresh);
}

}  // namespace
}  // namespace zaltro::test
