#include "platform/companion_binding.h"

#include <dlfcn.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "companion/zaltro.h"
#include "platform/file_io.h"
#include "platform/program_dir.h"
#include "platform/paths.h"

namespace zaltro {

namespace {

struct Binding {
  void* handle = nullptr;
  ZaltroVersionFunction version = nullptr;
  ZaltroConvertFunction txbToTxt = nullptr;
  ZaltroConvertFunction txtToTxb = nullptr;
};

Binding& TheBinding() {
  static Binding binding;
  return binding;
}

std::vector<std::string>& OverrideDirs() {
  static std::vector<std::string> dirs;
  return dirs;
}

void Unbind() {
  Binding& b = TheBinding();
  if (b.handle) dlclose(b.handle);
  b = Binding{};
}

template <typename Function>
Function Resolve(void* handle, const char* name) {
  return reinterpret_cast<Function>(dlsym(handle, name));
}

}  // namespace

std::vector<std::string> CompanionLibraryDirs() {
  if (!OverrideDirs().empty()) return OverrideDirs();
  const std::string dir = ProgramDir();
  return {dir, InstalledLibraryDir(dir)};
}

void SetCompanionLibraryDirs(std::vector<std::string> dirs) { OverrideDirs() = std::move(dirs); }

CompanionCheck BindCompanionLibrary() {
  Unbind();
  CompanionCheck check;
  for (const auto& dir : CompanionLibraryDirs()) {
    std::string candidate = JoinPath(dir, CompanionLibraryName);
    if (RegularFileExists(candidate)) {
      check.Path = std::move(candidate);
      break;
    }
  }
  if (check.Path.empty()) return check;  // NotFound

  // The path always holds a "/", so the loader takes this file and searches nowhere else.
  void* handle = dlopen(check.Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    check.Detail = error ? error : "";
    return check;  // NotFound
  }

  Binding b;
  b.handle = handle;
  b.version = Resolve<ZaltroVersionFunction>(handle, "GetDLLVersion");
  b.txbToTxt = Resolve<ZaltroConvertFunction>(handle, "TxbToTxt");
  b.txtToTxb = Resolve<ZaltroConvertFunction>(handle, "TxtToTxb");
  const std::pair<const char*, bool> functions[] = {{"GetDLLVersion", b.version != nullptr},
                                                    {"TxbToTxt", b.txbToTxt != nullptr},
                                                    {"TxtToTxb", b.txtToTxb != nullptr}};
  for (const auto& [name, found] : functions) {
    if (!found) {
      dlclose(handle);
      check.Status = CompanionStatus::MissingFunction;
      check.Detail = name;
      return check;
    }
  }

  check.Version = b.version();
  if (check.Version < LowestCompanionVersion) {
    dlclose(handle);
    check.Status = CompanionStatus::TooOld;
    return check;
  }
  TheBinding() = b;
  check.Status = CompanionStatus::Ok;
  return check;
}

std::string CompanionFailureText(const CompanionCheck& check) {
  const std::string name = CompanionLibraryName;
  const std::string newVersion = "Please get a new version from the Zaltro homepage";
  switch (check.Status) {
    case CompanionStatus::Ok:
      return "";
    case CompanionStatus::NotFound:
      // A file that is there but will not load (damaged, another architecture) says why.
      return "Cannot find " + name + (check.Detail.empty() ? "" : "\r" + check.Detail);
    case CompanionStatus::TooOld:
      return name + " is too old\r" + newVersion;
    case CompanionStatus::MissingFunction:
      return name + " is too old\rIt has no function " + check.Detail + "\r" + newVersion;
  }
  return "";
}

bool CompanionLibraryBound() { return TheBinding().handle != nullptr; }

int16_t CompanionLibraryVersion() {
  const Binding& b = TheBinding();
  return b.version ? b.version() : 0;
}

namespace {

// The library writes its output unnamed and names it in one step, holding the program's
// signals for the moment it has a scratch name. Where the folder has no unnamed files it
// writes under a scratch name the program's handler does not know: the program's signals
// then wait until the call is over (the library's own failure cleans up after a file-size
// limit). A killed run's leftovers in the folder are removed first.
bool CallCompanion(ZaltroConvertFunction convert, const std::string& in, const std::string& out) {
  if (!convert) return false;
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(out, error);
  const std::string folder = FolderOnly(error ? out : resolved.string());
  const std::string where = folder.empty() ? "." : folder;
  RemoveLeftoverScratchFiles(where);
  std::optional<HeldSignals> held;
  if (!HasUnnamedFiles(where)) held.emplace();
  return convert(in.c_str(), out.c_str()) != 0;
}

}  // namespace

bool CompanionTxbToTxt(const std::string& in, const std::string& out) {
  return CallCompanion(TheBinding().txbToTxt, in, out);
}

bool CompanionTxtToTxb(const std::string& in, const std::string& out) {
  return CallCompanion(TheBinding().txtToTxb, in, out);
}

}  // namespace zaltro
