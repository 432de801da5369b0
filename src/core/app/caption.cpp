/*
 * Builds the title afresh from HogPath and HogChanged on each call, so a change to either needs
 * another call.
 */
#include "app/caption.h"

#include "platform/paths.h"

namespace zaltro {

std::string MainWindowCaption(const AppState& state) {
  const std::string program = std::string(MainCaption) + " " + ProgramVersion;
  if (state.HogPath == UntitledName && !state.HogChanged) return program;
  return FileNameOnly(state.HogPath) + (state.HogChanged ? "*" : "") + " - " + program;
}

}  // namespace zaltro
