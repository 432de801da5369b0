/*
 * Turns the key list of the header into one constant table and looks keys up in it. Each row ties
 * a key to pointers to its members in the model and the editor, so code can copy values by walking
 * the rows.
 */
#include "mission/extended_keys.h"

#include "mission/mission_editor.h"
#include "mission/mission_model.h"

namespace zaltro {

namespace {

// The editor's member of a line, in the field its kind uses; the other stays null.
#define ZALTRO_EDITOR_TEXT_Text(member) &MissionEditorState::member
// A Flag line's editor member is a bool, whose member pointer would not convert to the text field,
// so the name is dropped here.
#define ZALTRO_EDITOR_TEXT_Flag(member) nullptr
#define ZALTRO_EDITOR_FLAG_Text(member) nullptr
#define ZALTRO_EDITOR_FLAG_Flag(member) &MissionEditorState::member

// The kind is pasted onto the helper names: the "coop" line gets nullptr for EditorText and
// &MissionEditorState::Coop for EditorFlag. The values fill ExtendedKey by position, so they must
// keep the order of its fields.
#define ZALTRO_EXTENDED_KEY_ROW(key, member, kind, fallback, blank, editorMember, control, \
                                caption, limit)                                          \
  ExtendedKey{key,                                                                       \
              &MissionExtrasRecord::member,                                              \
              ExtendedKeyKind::kind,                                                     \
              fallback,                                                                  \
              blank,                                                                     \
              ZALTRO_EDITOR_TEXT_##kind(editorMember),                                   \
              ZALTRO_EDITOR_FLAG_##kind(editorMember),                                   \
              control,                                                                   \
              caption,                                                                   \
              limit},

const ExtendedKey kExtendedKeys[] = {ZALTRO_EXTENDED_MISSION_KEYS(ZALTRO_EXTENDED_KEY_ROW)};

}  // namespace

std::span<const ExtendedKey> ExtendedKeys() { return kExtendedKeys; }

// The comparison is exact, so "Author" finds nothing. The pointer leads into the constant table
// and stays valid.
const ExtendedKey* FindExtendedKey(const std::string& key) {
  for (const ExtendedKey& k : kExtendedKeys)
    if (key == k.Key) return &k;
  return nullptr;
}

}  // namespace zaltro
