// The operands of create and add are taken from the command line before the parser sees
// it: every invocation ends as it did when the parser took them itself.
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include "cli/operands.h"
#include "cli_run.h"
#include "temp_home.h"

namespace zaltro::test {
namespace {

namespace fs = std::filesystem;

// What zaltro-cli wrote and how it ended for each invocation, as the program did when the
// parser took the operands itself (WORK: the folder it ran in). The folder holds f1 "one",
// f2 "two", F1 "ONE", g.txt, sub/f1, sub/h, the lists "list" (f1, f2) and "nlist" (f1,
// g.txt, NUL-ended), verylongname1234 and a.hog (f2); standard input is "from stdin".
struct Invocation {
  // Words after the program name. Their order decides the outcome, because -T and --exclude take
  // the words that follow them up to the next option or --. So {-T, list, f2} reads f2 as a second
  // list and looks for a file named "two", its contents, while {f2, -T, list} stores f2 and then
  // the files of the list.
  std::vector<std::string> Args;
  // 0 is success, 2 a command line or an input file that cannot be used, 1 a refusal such as an
  // archive that already exists. 1 does not mean that nothing was written: {create, out.hog, f1,
  // F1} ends with 1 and still leaves an archive, its entry named f1 with the data "ONE".
  int Exit;
  // Out is compared as it is and holds the archive's bytes, NULs included, when ARCHIVE is -. Err
  // is compared after InWork has put WORK in place of the folder, so the rows do not depend on its
  // path.
  std::string Out, Err;
  std::string Archive;                 // the file the run writes ("" none)
  // The state left behind, whether or not the run wrote it: a refused add on a.hog expects the
  // bytes SetUp put there, so an archive changed by a failed command shows up.
  std::optional<std::string> Written;  // its bytes afterwards (nullopt: not there)
};

// Strings with NUL bytes carry their length, as construction from a plain literal stops at the
// first NUL. The literals are split after \x00 because a hex escape takes in all hex digits that
// follow: \x00f1 would be one character. Lengths can be worked out by hand: a HOG file has 3
// bytes, then 13 of name, 4 of size (lowest byte first) and the data for each file, so f1 and f2
// give 3 + 2 * (17 + 3) = 43. A library has 8 bytes, all its records, then all data: 8 + 2 * 17 +
// 6 = 48.
const Invocation kInvocations[] = {
    {{"create", "out.hog", "f1", "f2"}, 0, std::string("", 0), "", "out.hog", std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""onef2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""two", 43)},
    {{"create", "out.hog", "f1", "-v", "f2"}, 0, std::string("f1\nf2\n", 6), "", "out.hog", std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""onef2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""two", 43)},
    {{"-v", "create", "out.hog", "f1", "f2", "--force"}, 0, std::string("f1\nf2\n", 6), "", "out.hog", std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""onef2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""two", 43)},
    {{"create", "-C", "sub", "out.hog", "f1", "h"}, 0, std::string("", 0), "", "out.hog", std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x06""\x00""\x00""\x00""suboneh\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x05""\x00""\x00""\x00""aitch", 48)},
    {{"create", "out.hog", "-Csub", "f1", "--", "-v"}, 0, std::string("f1\n", 3), "", "out.hog", std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x06""\x00""\x00""\x00""subone", 26)},
    {{"create", "out.hog", "--directory=sub", "h", "f1"}, 0, std::string("", 0), "", "out.hog", std::string("DHFh\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x05""\x00""\x00""\x00""aitchf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x06""\x00""\x00""\x00""subone", 48)},
    {{"create", "out.hog", "--", "f1", "f2"}, 0, std::string("", 0), "", "out.hog", std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""onef2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""two", 43)},
    {{"create", "--", "out.hog", "f1"}, 0, std::string("", 0), "", "out.hog", std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""one", 23)},
    {{"create", "out.hog", "f1", "--", "f2"}, 2, std::string("", 0), "zaltro-cli: unexpected argument 'f2'; see zaltro-cli create --help\n", "out.hog", std::nullopt},
    {{"create", "out.hog", "f1", "--", "-v"}, 0, std::string("f1\n", 3), "", "out.hog", std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""one", 23)},
    {{"create", "out.hog", "f1", "++", "-v"}, 0, std::string("f1\n", 3), "", "out.hog", std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""one", 23)},
    {{"create", "out.hog", "f1", "F1"}, 1, std::string("", 0), "zaltro-cli: WORK/out.hog: WORK/F1 has the name of WORK/f1, given before; its data takes that file's place\n", "out.hog", std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""ONE", 23)},
    {{"create", "out.hog", "F1", "f2", "f1"}, 1, std::string("", 0), "zaltro-cli: WORK/out.hog: WORK/f1 has the name of WORK/F1, given before; its data takes that file's place\n", "out.hog", std::string("DHFF1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""onef2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""two", 43)},
    {{"create", "out.hog", "-T", "list"}, 0, std::string("", 0), "", "out.hog", std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""onef2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""two", 43)},
    {{"create", "out.hog", "-T", "list", "f2"}, 2, std::string("", 0), "zaltro-cli: WORK/two: No such file or directory\n", "out.hog", std::nullopt},
    {{"create", "out.hog", "f2", "-T", "list"}, 1, std::string("", 0), "zaltro-cli: WORK/out.hog: WORK/f2 has the name of WORK/f2, given before; its data takes that file's place\n", "out.hog", std::string("DHFf2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""twof1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""one", 43)},
    {{"create", "out.hog", "-T", "list", "--", "g.txt"}, 0, std::string("", 0), "", "out.hog", std::string("DHFg.txt\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""geef1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""onef2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""two", 63)},
    {{"create", "out.hog", "-Tlist", "g.txt"}, 2, std::string("", 0), "zaltro-cli: WORK/gee: No such file or directory\n", "out.hog", std::nullopt},
    {{"create", "out.hog", "-vT", "list"}, 0, std::string("f1\nf2\n", 6), "", "out.hog", std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""onef2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""two", 43)},
    {{"create", "out.hog", "--null", "-T", "nlist", "f2"}, 2, std::string("", 0), "zaltro-cli: WORK/two: No such file or directory\n", "out.hog", std::nullopt},
    {{"create", "out.hog", "--exclude", "f*", "f1", "f2", "g.txt"}, 2, std::string("", 0), "zaltro-cli: no FILE given (nor -T); see zaltro-cli create --help\n", "out.hog", std::nullopt},
    {{"create", "out.hog", "f1", "f2", "g.txt", "--exclude", "f*"}, 0, std::string("", 0), "", "out.hog", std::string("DHFg.txt\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""gee", 23)},
    {{"create", "out.hog", "f1", "f2", "g.txt", "--exclude=f*"}, 0, std::string("", 0), "", "out.hog", std::string("DHFg.txt\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""gee", 23)},
    {{"create", "out.hog", "f1", "f2", "g.txt", "--exclude=f*", "-v"}, 0, std::string("g.txt\n", 6), "", "out.hog", std::string("DHFg.txt\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""gee", 23)},
    {{"create", "out.hog", "-", "--name", "N.TXT"}, 0, std::string("", 0), "", "out.hog", std::string("DHFN.TXT\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\n\x00""\x00""\x00""from stdin", 30)},
    {{"create", "out.hog", "--name", "-", "-"}, 0, std::string("", 0), "", "out.hog", std::string("DHF-\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\n\x00""\x00""\x00""from stdin", 30)},
    {{"create", "out.hog", "-", "f1"}, 2, std::string("", 0), "zaltro-cli: WORK/out.hog: a file read from standard input needs --name, the entry name it is to have\n", "out.hog", std::nullopt},
    {{"create", "out.hog", "f1", "--name", "X"}, 2, std::string("", 0), "zaltro-cli: WORK/out.hog: --name names the input -, which is not given\n", "out.hog", std::nullopt},
    {{"create", "out.hog", "--bogus", "f1"}, 2, std::string("", 0), "zaltro-cli: unknown option '--bogus'; see zaltro-cli create --help\n", "out.hog", std::nullopt},
    {{"create", "out.hog", "f1", "-x"}, 2, std::string("", 0), "zaltro-cli: unknown option '-x'; see zaltro-cli create --help\n", "out.hog", std::nullopt},
    {{"create", "out.hog", "f1", "-1"}, 2, std::string("", 0), "zaltro-cli: WORK/-1: No such file or directory\n", "out.hog", std::nullopt},
    {{"create", "out.hog"}, 2, std::string("", 0), "zaltro-cli: no FILE given (nor -T); see zaltro-cli create --help\n", "out.hog", std::nullopt},
    {{"create"}, 2, std::string("", 0), "zaltro-cli: ARCHIVE is required; see zaltro-cli create --help\n", "", std::nullopt},
    {{"create", "--help"}, 0, std::string("Write a new archive of these files in this order\nUsage: zaltro-cli create [OPTIONS] ARCHIVE [FILE...]\n\nPositionals:\n  ARCHIVE TEXT REQUIRED       The archive to write (- writes it to standard output)\n  FILE TEXT ...               Files to put in it (- : standard input, named by --name)\n\nOptions:\n  -h,--help                   Print this help message and exit\n  -T,--files-from FILE ...    Take the files to put in it from this file, one a line (- : standard input)\n  --null                      The names in the -T files end in a NUL byte\n  --exclude PATTERN ...       Leave out what this shell pattern matches\n  --force                     Replace an existing archive (kept as its .BAK); store a file whose name is longer than 12 characters under its first 12\n  --no-mission                Accepted for scripts; create writes no mission file\n  --format FORMAT:{hog,mvl}   The archive's format (hog, mvl); without it the name's extension says (x.mvl a movie library), else hog\n  -C,--directory DIR          Take the files named with a relative path from this folder\n  --name NAME                 The entry name of the file - (standard input)\n\n\nGlobal options (before or after the command name):\n  --quiet, -q    write only what went wrong\n  --verbose, -v  one line per entry or file written\nA new archive has no mission file written beside it.\n\n", 1346), "", "", std::nullopt},
    {{"create", "out.hog", "f1", "--help"}, 0, std::string("Write a new archive of these files in this order\nUsage: zaltro-cli create [OPTIONS] ARCHIVE [FILE...]\n\nPositionals:\n  ARCHIVE TEXT REQUIRED       The archive to write (- writes it to standard output)\n  FILE TEXT ...               Files to put in it (- : standard input, named by --name)\n\nOptions:\n  -h,--help                   Print this help message and exit\n  -T,--files-from FILE ...    Take the files to put in it from this file, one a line (- : standard input)\n  --null                      The names in the -T files end in a NUL byte\n  --exclude PATTERN ...       Leave out what this shell pattern matches\n  --force                     Replace an existing archive (kept as its .BAK); store a file whose name is longer than 12 characters under its first 12\n  --no-mission                Accepted for scripts; create writes no mission file\n  --format FORMAT:{hog,mvl}   The archive's format (hog, mvl); without it the name's extension says (x.mvl a movie library), else hog\n  -C,--directory DIR          Take the files named with a relative path from this folder\n  --name NAME                 The entry name of the file - (standard input)\n\n\nGlobal options (before or after the command name):\n  --quiet, -q    write only what went wrong\n  --verbose, -v  one line per entry or file written\nA new archive has no mission file written beside it.\n\n", 1346), "", "out.hog", std::nullopt},
    {{"create", "out.hog", "verylongname1234"}, 1, std::string("", 0), "zaltro-cli: The game cannot read the name \"verylongname1234\": it has 16 characters; the game reads at most 12; WORK/verylongname1234 is not added (--force stores it under its first 12 characters)\n", "out.hog", std::nullopt},
    {{"create", "out.hog", "verylongname1234", "--force"}, 0, std::string("", 0), "zaltro-cli: WORK/verylongname1234: the game reads at most 12 characters of a name; stored as \"verylongname\"\n", "out.hog", std::string("DHFverylongname\x00""\x01""\x00""\x00""\x00""x", 21)},
    {{"create", "out.hog", "missing", "f1"}, 2, std::string("", 0), "zaltro-cli: WORK/missing: No such file or directory\n", "out.hog", std::nullopt},
    {{"create", "out.hog", "sub"}, 2, std::string("", 0), "zaltro-cli: WORK/sub: Is a directory\n", "out.hog", std::nullopt},
    {{"create", "x.mvl", "f1", "f2", "F1"}, 1, std::string("", 0), "zaltro-cli: WORK/x.mvl: WORK/F1 has the name of WORK/f1, given before; its data takes that file's place\n", "x.mvl", std::string("DMVL\x02""\x00""\x00""\x00""f1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""f2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""ONEtwo", 48)},
    {{"create", "out.hog", "--format", "mvl", "f1", "g.txt"}, 0, std::string("", 0), "", "out.hog", std::string("DMVL\x02""\x00""\x00""\x00""f1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""g.txt\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""onegee", 48)},
    {{"create", "--format=bogus", "out.hog", "f1"}, 2, std::string("", 0), "zaltro-cli: --format: bogus not in {hog,mvl}; see zaltro-cli create --help\n", "out.hog", std::nullopt},
    {{"create", "a.hog", "f1"}, 1, std::string("", 0), "zaltro-cli: WORK/a.hog already exists (--force replaces it, keeping the old one as its .BAK)\n", "a.hog", std::string("DHFf2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""two", 23)},
    {{"create", "a.hog", "f1", "--force"}, 0, std::string("", 0), "", "a.hog", std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""one", 23)},
    {{"create", "-", "f1", "f2"}, 0, std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""onef2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""two", 43), "", "", std::nullopt},
    {{"create", "-v", "-", "f1"}, 0, std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""one", 23), "zaltro-cli: standard output: f1\n", "", std::nullopt},
    {{"create", "out.hog", "list", "f1"}, 0, std::string("", 0), "", "out.hog", std::string("DHFlist\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x06""\x00""\x00""\x00""f1\nf2\nf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""one", 46)},
    {{"create", "out.hog", "f1", "create"}, 2, std::string("", 0), "zaltro-cli: WORK/create: No such file or directory\n", "out.hog", std::nullopt},
    {{"--game", "1", "create", "out.hog", "f1"}, 0, std::string("", 0), "", "out.hog", std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""one", 23)},
    {{"--wait", "create", "out.hog", "f1"}, 2, std::string("", 0), "zaltro-cli: --wait: Value create not in range 0.000000 to 86400.000000; see zaltro-cli --help\n", "out.hog", std::nullopt},
    {{"-v", "--", "create", "out.hog", "f1"}, 0, std::string("f1\n", 3), "", "out.hog", std::string("DHFf1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""one", 23)},
    {{"add", "a.hog", "f1", "g.txt"}, 0, std::string("", 0), "", "a.hog", std::string("DHFf2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""twof1\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""oneg.txt\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""gee", 63)},
    {{"add", "a.hog", "-v", "f1", "--", "F1"}, 2, std::string("", 0), "zaltro-cli: unexpected argument 'F1'; see zaltro-cli add --help\n", "a.hog", std::string("DHFf2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""two", 23)},
    {{"add", "a.hog"}, 2, std::string("", 0), "zaltro-cli: no FILE given (nor -T); see zaltro-cli add --help\n", "a.hog", std::string("DHFf2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""two", 23)},
    {{"add", "a.hog", "-T", "list", "g.txt"}, 2, std::string("", 0), "zaltro-cli: WORK/gee: No such file or directory\n", "a.hog", std::string("DHFf2\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x00""\x03""\x00""\x00""\x00""two", 23)},
    {{"create", "out.hog", "f1", "-v1"}, 2, std::string("", 0), "zaltro-cli: WORK/-1: No such file or directory\n", "out.hog", std::nullopt},
    {{"create", "out.hog", "f1", "", "f2"}, 2, std::string("", 0), "zaltro-cli: WORK/: Is a directory\n", "out.hog", std::nullopt},
};

// Fills the folder with the files that the rows of kInvocations name. f1 and F1 have to be two
// files with different contents, so the rows need a file system that tells letter case apart.
class CliOperands : public CliFolderTest {
 protected:
  // Runs as gtest's hook before the test and again from the test for each row, so it has to fill
  // an empty folder completely. It assumes that work exists. The folder sub comes first, since
  // sub/f1 and sub/h are written into it.
  void SetUp() override {
    fs::create_directory(work / "sub");
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"f1", "one"}, {"f2", "two"}, {"F1", "ONE"}, {"g.txt", "gee"}, {"sub/f1", "subone"},
             {"sub/h", "aitch"}, {"list", "f1\nf2\n"}, {"nlist", std::string("f1\0g.txt\0", 10)},
             {"verylongname1234", "x"}})
      Write(name, bytes);
    // An existing archive with one entry: the target of the add rows, and what create refuses to
    // replace without --force.
    Write("a.hog", MakeHog({{"f2", "two"}}));
  }
};

// Works on its own copy of text. After a replacement the search goes on from the same position,
// where WORK now stands. With the folder /tmp/t, "/tmp/t/F1 has the name of /tmp/t/f1" becomes
// "WORK/F1 has the name of WORK/f1". The folder's path must not be empty: an empty string is found
// at any position and the loop would not end.
std::string InWork(std::string text, const std::string& work) {
  for (size_t at = 0; (at = text.find(work, at)) != std::string::npos;) text.replace(at, work.size(), "WORK");
  return text;
}

// Each row runs in a folder rebuilt from nothing; then the exit code, both outputs and the archive
// are compared. The checks are EXPECT, not ASSERT, so a failing row does not keep the later ones
// from running.
TEST_F(CliOperands, EachInvocationEndsAsBefore) {
  for (const Invocation& inv : kInvocations) {
    std::string shown;
    // Quotes keep an empty argument visible in the trace, as in the row with "" between f1 and f2.
    for (const std::string& a : inv.Args) shown += " '" + a + "'";
    SCOPED_TRACE("zaltro-cli" + shown);
    // A fresh folder for each: what one run writes is not the next one's input.
    fs::remove_all(work);
    // The folder itself must be back before SetUp, whose create_directory makes just the last part
    // of a path.
    fs::create_directory(work);
    // gtest's own call came once, before the loop, and remove_all has deleted what it wrote.
    SetUp();
    // Rows that store - get these 10 bytes, which is why the size in their expected archive begins
    // with \n, character 10.
    const CliResult r = RunCliWithInput(inv.Args, work, "from stdin");
    EXPECT_EQ(r.Exit, inv.Exit);
    EXPECT_EQ(r.Out, inv.Out);
    EXPECT_EQ(InWork(r.Err, work.string()), inv.Err);
    // Rows with no file to look at, such as a missing ARCHIVE or output to -, end here.
    if (inv.Archive.empty()) continue;
    if (inv.Written) {
      EXPECT_EQ(Read(inv.Archive), *inv.Written);
    } else {
      // A refused command must leave no file at all, not even an empty or half-written one.
      EXPECT_FALSE(Exists(inv.Archive));
    }
  }
}

// A program of the same make as zaltro-cli (global flags and valued options that the
// commands fall through to; a command with a required ARCHIVE, FILE operands, lists of
// values, single values and flags) parses random command lines twice: once with the
// operands taken first, once without. Both give every value and every error alike.
struct Parsed {
  // Defaults matter: an option that is not given leaves its variable alone, so both parses have to
  // start from the same values to be comparable.
  bool Yes = false, Quiet = false, Verbose = false, Force = false, Null = false;
  int Game = 2;
  double Wait = 10;
  // Archive is bound in both create and list. At most one command is accepted per line, so the two
  // do not overwrite each other.
  std::string Archive, Dir, Name, Format;
  // An option bound to a vector takes any number of words, so an operand placed after it belongs
  // to the option. Operands taken early must respect that, or a value of From or Exclude would
  // turn up in Files.
  std::vector<std::string> Files, From, Exclude, Patterns, Tags;
  // Empty when the parse succeeded. --help and --version end up here too, since CLI11 reports them
  // by throwing.
  std::string Error;
};

// The options keep references to the fields of p, so p must stay in place and outlive the parse.
// Positionals are filled in the order they are added: in create the first free word is ARCHIVE and
// those after it are FILE.
void Register(CLI::App& app, Parsed& p) {
  // None or one command: a random line without a command is not refused for that reason alone, so
  // the comparison covers such lines as well.
  app.require_subcommand(0, 1);
  app.set_version_flag("--version", "1");
  app.add_flag("--yes", p.Yes);
  app.add_flag("-q,--quiet", p.Quiet);
  app.add_flag("-v,--verbose", p.Verbose);
  app.add_option("--game", p.Game);
  // Takes the next word even if it is a command's name: in {--wait, create, a.hog} the word create
  // is the value, not the command, and fails as a number.
  app.add_option("--wait", p.Wait);
  app.add_option("--tag", p.Tags);  // a list of the program's own, which zaltro-cli has not
  CLI::App* create = app.add_subcommand("create");
  // Passes options that create does not know up to the program. Without it {create, a.hog, -v}
  // would be an error, and global options after the command would go uncompared.
  create->fallthrough();
  // Required, so a line whose words are all used up by options fails, and it has to fail with the
  // same error when the operands were taken first.
  create->add_option("ARCHIVE", p.Archive)->required();
  create->add_option("FILE", p.Files);
  create->add_option("-T,--files-from", p.From);
  create->add_flag("--null", p.Null);
  // After ARCHIVE, {--exclude, p, f1} leaves no operand, for f1 becomes a second pattern, while
  // {f1, --exclude, p} leaves f1.
  create->add_option("--exclude", p.Exclude);
  create->add_option("-C,--directory", p.Dir);
  create->add_option("--name", p.Name);
  create->add_flag("--force", p.Force);
  // Takes any word here; the refusal of an unknown format is covered by the --format=bogus row of
  // kInvocations.
  create->add_option("--format", p.Format);
  // This command is not named to TakeOperands, so its words must still reach the parser: in {list,
  // a.hog, f1} the word f1 has to end up in Patterns.
  CLI::App* list = app.add_subcommand("list");
  list->fallthrough();
  list->add_option("ARCHIVE", p.Archive)->required();
  list->add_option("PATTERN", p.Patterns);
}

// The words come by value because argv points into these strings and needs them writable, and
// because the caller parses the same words again. p is declared before app, so it is destroyed
// after the app that refers to it.
Parsed ParseOnce(std::vector<std::string> args, bool takeFirst) {
  Parsed p;
  CLI::App app{"test", "test"};
  Register(app, p);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The closing null pointer is not counted, as in the arguments of main.
  int argc = static_cast<int>(args.size());
  std::vector<std::string_view> taken;
  // Has to come after Register, as it is handed the app with its options, and before parse. With
  // takeFirst false, taken stays empty and the parser gets the whole line.
  if (takeFirst) taken = cli::TakeOperands(app, {"create"}, "FILE", argc, argv.data());
  try {
    app.parse(argc, argv.data());
  } catch (const CLI::Error& e) {
    // Name and message together, so two errors of different kinds with the same text still count
    // as different.
    p.Error = std::string(e.get_name()) + ": " + e.what();
  }
  // Taken operands go ahead of those the parser still found, which makes the order part of the
  // comparison: taken {f1, f2} and parsed {f3} give f1, f2, f3. Copying them into strings matters,
  // as views own nothing and args ends with this call.
  std::vector<std::string> files(taken.begin(), taken.end());
  files.insert(files.end(), p.Files.begin(), p.Files.end());
  p.Files = files;
  return p;
}

TEST(Operands, AreTakenAsTheParserWouldGiveThem) {
  // Many of these words depend on the parser's rules: joined values (-Tl, --exclude=p), bundles
  // ending in a list option (-vT), and odd ones (empty, =, ---). -v1 is another: by its row in
  // kInvocations it leaves the word -1, which is then taken for a file. The word - stands here
  // twice and so is drawn twice as often.
  const std::vector<std::string> words = {
      "create", "list", "a.hog", "f1", "f2", "-", "--", "++", "-v", "-q", "-vq", "-qT", "-vT", "-T", "-Tl",
      "l", "--files-from", "--files-from=l", "--null", "--exclude", "--exclude=p", "-C", "-Cd", "--directory=d",
      "--name", "--name=-", "--force", "--format", "--format=mvl", "--game", "1", "--game=1", "--wait", "-1",
      "-v1", "-v-", "-x", "--bogus", "--help", "-h", "--version", "--yes", "", "=", "--=x", "-", "---", "--tag", "--tag=t"};
  // Mostly operands, as command lines mostly are.
  const std::vector<std::string> operands = {"a.hog", "f1", "f2", "f3", "-"};
  // The seed is fixed and mt19937 gives the same numbers with any standard library; % keeps it so,
  // where the results of a distribution could differ. A failing line therefore comes back on the
  // next run, but adding a word above changes the lines drawn.
  std::mt19937 random(31);
  const auto word = [&] {
    // Half of the draws come from operands, the other half from the whole list, which has operands
    // in it as well.
    return random() % 2 ? operands[random() % operands.size()] : words[random() % words.size()];
  };
  int taken = 0;
  for (int run = 0; run < 20000; ++run) {
    std::vector<std::string> args = {"test"};
    // 0 to 2 words go ahead of the command: global options with or without their value, a -- as in
    // {-v, --, create}, or a stray operand.
    const int prefix = static_cast<int>(random() % 3);
    for (int i = 0; i < prefix; ++i) args.push_back(word());
    // Seven lines in eight, on average, are sure to contain create; the others have a command if
    // one happens to be drawn, perhaps list.
    if (random() % 8 != 0) args.push_back("create");
    const int count = static_cast<int>(random() % 9);
    for (int i = 0; i < count; ++i) args.push_back(word());
    std::string shown;
    for (const std::string& a : args) shown += " '" + a + "'";
    SCOPED_TRACE(shown);
    // ParseOnce works on a copy of args, so the first call cannot change what the second one gets.
    // The result of the parser alone, whole, is the reference.
    const Parsed whole = ParseOnce(args, false), first = ParseOnce(args, true);
    // Compared before the skip below, so a line refused in one way and accepted in the other is a
    // failure.
    EXPECT_EQ(first.Error, whole.Error);
    // A parse that fails gives the program nothing to run: its values are left unread.
    if (!whole.Error.empty()) continue;
    // Counts lines, not operands: a line with f1, f2 and f3 adds 1.
    taken += whole.Files.empty() ? 0 : 1;
    EXPECT_EQ(first.Files, whole.Files);
    EXPECT_EQ(first.Archive, whole.Archive);
    EXPECT_EQ(first.From, whole.From);
    EXPECT_EQ(first.Exclude, whole.Exclude);
    EXPECT_EQ(first.Patterns, whole.Patterns);
    EXPECT_EQ(first.Tags, whole.Tags);
    EXPECT_EQ(std::tie(first.Dir, first.Name, first.Format), std::tie(whole.Dir, whole.Name, whole.Format));
    // Values left at their defaults are compared too, so an option lost while operands are taken
    // shows up, for example as Game 2 against 1.
    EXPECT_EQ(std::tie(first.Yes, first.Quiet, first.Verbose, first.Force, first.Null, first.Game, first.Wait),
              std::tie(whole.Yes, whole.Quiet, whole.Verbose, whole.Force, whole.Null, whole.Game, whole.Wait));
    // Stops at the first line that differs, so that thousands of further reports do not bury it.
    if (HasFailure()) break;
  }
  // The command lines were not all refused before an operand could be taken.
  EXPECT_GT(taken, 2000);
}

}  // namespace
}  // namespace zaltro::test
