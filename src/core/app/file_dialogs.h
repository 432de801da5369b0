// The rules behind the program's own file window and input window. The windows are
// shown through Ui::ShowFileWindow and Ui::ShowInputWindow; everything decided about
// their answers is decided here.
#pragma once

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/ui.h"

namespace zaltro {

// The pattern box's list for an extension list: three characters per extension, each
// followed by one separator ("", "txb", "hog,txt"). Gives "*." + each extension, then
// "*.*".
std::vector<std::string> SetFileTypes(const std::string& extensions);

// Own file window, caption "Open": full path of an existing file, or "" (cancelled, or
// "Could not find file " + path shown).
std::string AskOpenFile(AppState& state, Ui& ui, const std::string& extensions);

// Own file window, caption "Save file", name box starting at defaultName: the full path to
// write, or "" when cancelled. The name is used as it stands in the box when confirmed:
// the proposal as proposed, a typed name as typed (no DOS 8.3 shortening, no extension
// added: the user chose it).
std::string AskSaveFile(AppState& state, Ui& ui, const std::string& defaultName,
                        const std::string& extensions);

// Input window: the typed text, or "" after Cancel (which OK on an empty box looks like).
std::string AskInput(Ui& ui, const std::string& prompt, const std::string& title,
                     const std::string& defaultAnswer);

}  // namespace zaltro
