// The extended keys of a mission file ("author" ... "want_feedback"): one list that makes
// the model's members, the mission editor's members and the table the reader, the writer
// and the editor's mapping go through. A new key is one line here.
#pragma once

#include <span>
#include <string>

namespace zaltro {

struct MissionExtrasRecord;
struct MissionEditorState;

inline constexpr const char* MissionEditorDefault = "Zaltro";  // "editor" before a read

// Each line: the key as the file writes it; the model's member; Text (a value as typed)
// or Flag ("yes"/"no", a check box in the editor); the value before a file is read
// (nullptr: today's date); whether a blank line goes before it in the file; the editor's
// member; the window's control (object name, caption, and for text the typing limit).
// In the order the file writes them.
#define ZALTRO_EXTENDED_MISSION_KEYS(KEY)                                                          \
  KEY("author", Author, Text, "", true, Author, "txt_author", "Author", 60)                        \
  KEY("web_site", WebSite, Text, "", false, WebSite, "txt_web_site", "Web Site", 69)               \
  KEY("email", Email, Text, "", false, Email, "Txt_email", "E-Mail", 60)                           \
  KEY("date", Date, Text, nullptr, false, Date, "Txt_date", "Date", 60)                            \
  KEY("custom_textures", CustomTextures, Flag, "no", true, CustomTextures,                         \
      "chk_textures", "Custom Textures", 0)                                                        \
  KEY("custom_robots", CustomRobots, Flag, "no", false, CustomRobots,                              \
      "chk_robots", "Custom Robots", 0)                                                            \
  KEY("custom_music", CustomMusic, Flag, "no", false, CustomMusic,                                 \
      "chk_music", "Custom Music", 0)                                                              \
  KEY("normal", Normal, Flag, "no", true, Normal, "chk_normal", "Normal", 0)                       \
  KEY("anarchy", Anarchy, Flag, "no", false, AnarchyMode, "chk_anarchy", "Anarchy", 0)             \
  KEY("robo_anarchy", RoboAnarchy, Flag, "no", false, RoboAnarchy,                                 \
      "Chk_ranarchy", "Robo-Anarchy", 0)                                                           \
  KEY("coop", Coop, Flag, "no", false, Coop, "chk_coop", "Coop", 0)                                \
  KEY("capture_flag", CaptureFlag, Flag, "no", false, CaptureFlag,                                 \
      "chk_flag", "Capture the Flag", 0)                                                           \
  KEY("hoard", Hoard, Flag, "no", false, Hoard, "Chk_hoard", "Hoard", 0)                           \
  KEY("editor", Editor, Text, MissionEditorDefault, true, Editor,                                  \
      "txt_editor", "Editors used", 60)                                                            \
  KEY("build_time", BuildTime, Text, "", false, BuildTime, "txt_build_time", "Build Time", 60)     \
  KEY("revision", Revision, Text, "", false, Revision, "txt_revision", "Revision", 60)             \
  KEY("multi_author", MultiAuthor, Flag, "no", false, MultiAuthor,                                 \
      "chk_multi", "Mulitple Authors", 0)                                                          \
  KEY("want_feedback", WantFeedback, Flag, "yes", false, WantFeedback,                             \
      "Chk_feedback", "Want Feedback", 0)

// The editor's member type of each kind.
#define ZALTRO_EXTENDED_KEY_EDITOR_TYPE_Text std::string
#define ZALTRO_EXTENDED_KEY_EDITOR_TYPE_Flag bool

enum class ExtendedKeyKind { Text, Flag };

// One line of the list, as data.
struct ExtendedKey {
  const char* Key;
  std::string MissionExtrasRecord::*Value;
  ExtendedKeyKind Kind;
  const char* Default;  // nullptr: today's date
  bool BlankBefore;
  // The editor's member: EditorText for a Text key, EditorFlag for a Flag key.
  std::string MissionEditorState::*EditorText;
  bool MissionEditorState::*EditorFlag;
  const char* ControlName;
  const char* Caption;
  int TextLimit;  // Text keys: the most characters the box takes while typing
};

// Every extended key, in the order the file writes them.
std::span<const ExtendedKey> ExtendedKeys();
// The key's line (key as the file writes it, in lower case); nullptr for another key.
const ExtendedKey* FindExtendedKey(const std::string& key);

}  // namespace zaltro
