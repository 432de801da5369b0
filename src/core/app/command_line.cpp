/*
 * Matches the first argument exactly, case included, and returns the text for the caller to print;
 * it neither prints nor ends the program itself.
 */
#include "app/command_line.h"

#include "app/app_state.h"

namespace zaltro {

std::optional<std::string> InformationRequested(const std::vector<std::string>& args) {
  // args[0] is read below, so an empty list has to leave here.
  if (args.empty()) return std::nullopt;
  if (args[0] == "--version") return std::string("zaltro ") + ProgramVersion + "\n";
  if (args[0] == "--help" || args[0] == "-h")
    return std::string(
        "Usage: zaltro [ARCHIVE.HOG]\n"
        "       zaltro VantSkirelBux\n"
        "Edit Descent 1 and 2 HOG archives and the mission files beside them.\n"
        "\n"
        "  ARCHIVE.HOG    open this archive at start\n"
        "  VantSkirelBux  lift the lock that keeps the game's own archives from the\n"
        "                 mission editor\n"
        "  --help         show this text and end\n"
        "  --version      show the version and end\n"
        "\n"
        "Qt's own options (-platform, -display, -style, ...) are taken as well.\n"
        "zaltro-cli does the same work from a terminal. See zaltro(1).\n");
  // An archive path, VantSkirelBux and Qt's own options all end here, as does --help in second
  // place.
  return std::nullopt;
}

}  // namespace zaltro
