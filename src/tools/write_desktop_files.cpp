// Writes the desktop file and the MIME package for an installed program, with the very
// texts the editor registers for a user at its first start.
//   write_desktop_files BINDIR DATADIR
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/association.h"

namespace {
bool Write(const std::filesystem::path& path, const std::string& text) {
  const bool ok = zaltro::WriteWhole(path.string(), text);
  if (!ok) std::fprintf(stderr, "cannot write %s\n", path.c_str());
  return ok;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s BINDIR DATADIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path data = argv[2];
  const bool ok =
      Write(data / "applications" / zaltro::DesktopFileName,
            zaltro::DesktopEntryText(zaltro::ExecValue(argv[1]))) &&
      Write(data / "mime" / "packages" / zaltro::MimePackageFileName, zaltro::MimePackageXml());
  return ok ? 0 : 1;
}
