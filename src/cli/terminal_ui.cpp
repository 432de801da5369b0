/*
 * Turns messages and questions into single escaped lines on an error stream, and settles questions
 * from preset flags without waiting for a person. Text passes from Say through Line, which swaps
 * aliased paths and adds the file's name, to TerminalLine, which joins its lines, and Escaped,
 * which makes its bytes printable in the locale's character set. ShowMessage, FileError and the
 * windows that ask for a file or a text reach the stream through Say. About, the aliases and the
 * flags are read when a message is written, so they must be set before it.
 */
#include "cli/terminal_ui.h"

#include <clocale>
#include <cstdint>
#include <cstdio>

#include <langinfo.h>
#include <unistd.h>

#include <utility>

namespace zaltro::cli {

Charset LocaleCharset() {
  static const Charset charset = [] {
    // The locale is set only long enough to ask its character set, then put back.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // Copied, because a later setlocale call may overwrite the string this one returned.
    const std::string saved = current ? current : "C";
    Charset found = Charset::Ascii;
    if (std::setlocale(LC_CTYPE, "")) {
      const std::string codeset = ::nl_langinfo(CODESET);
      if (codeset == "UTF-8")
        found = Charset::Utf8;
      else if (codeset.rfind("ISO-8859", 0) == 0 || codeset.rfind("KOI8", 0) == 0 ||
               codeset.rfind("CP125", 0) == 0)
        found = Charset::EightBit;
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    return found;
  }();
  return charset;
}

Charset CharsetFor(int fd) { return fd >= 0 && ::isatty(fd) ? LocaleCharset() : Charset::Bytes; }

size_t Utf8CharLength(std::string_view text, size_t at, uint32_t* codePoint) {
  const auto b = static_cast<unsigned char>(text[at]);
  // 0xC0 and 0xC1 could only start overlong forms, and lead bytes past 0xF4 only values above
  // 0x10FFFF.
  const size_t length = b >= 0xf0 && b <= 0xf4 ? 4 : b >= 0xe0 && b < 0xf0 ? 3 : b >= 0xc2 && b < 0xe0 ? 2 : 0;
  if (length == 0 || at + length > text.size()) return 0;
  // The mask keeps the lead byte's payload bits: for E2 82 AC, 0xE2 & 0x0F gives 2, and the loop
  // makes that 0x82, then 0x20AC.
  uint32_t code = b & (0x7f >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[at + k]);
    if ((c & 0xc0) != 0x80) return 0;
    code = code << 6 | (c & 0x3f);
  }
  // Indexed by length; two bytes start at 0xA0, not 0x80, which keeps the C1 controls out.
  static constexpr uint32_t kLeast[] = {0, 0, 0xa0, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10ffff || (code >= 0xd800 && code < 0xe000)) return 0;
  if (codePoint) *codePoint = code;
  return length;
}

std::string Escaped(std::string_view bytes, Charset charset) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    // A run of plain printable bytes goes over as it is, in one piece.
    size_t plain = i;
    while (plain < bytes.size() && bytes[plain] >= 0x20 && bytes[plain] < 0x7f && bytes[plain] != '\\') ++plain;
    if (plain > i) {
      out.append(bytes.substr(i, plain - i));
      i = plain;
      continue;
    }
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == '\\') {
      out += "\\\\";
      ++i;
      continue;
    }
    if (b >= 0x20 && b < 0x7f) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (charset == Charset::Utf8 && b >= 0x80) {
      uint32_t code = 0;
      const size_t length = Utf8CharLength(bytes, i, &code);
      // Line separators and the controls of writing direction can make a line read other
      // than it is: escaped like the other controls.
      const bool control = code == 0x2028 || code == 0x2029 || (code >= 0x202a && code <= 0x202e) ||
                           (code >= 0x2066 && code <= 0x2069) || code == 0x200e || code == 0x200f;
      // A refused character falls through with only its first byte used; its continuation bytes
      // then fail on their own, so U+202E comes out as \xe2\x80\xae.
      if (length > 0 && !control) {
        out.append(bytes.substr(i, length));
        i += length;
        continue;
      }
    }
    if (b >= 0xa0 && (charset == Charset::Bytes || charset == Charset::EightBit)) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", b);
    out += hex;
    ++i;
  }
  return out;
}

// CR is replaced before escaping, since Escaped would otherwise show it as \x0d.
std::string TerminalLine(const std::string& text) {
  std::string joined;
  joined.reserve(text.size());
  for (const char c : text) {
    if (c == '\r')
      joined += "; ";  // one message, one line
    else
      joined += c;
  }
  return "zaltro-cli: " + Escaped(joined, LocaleCharset());
}

void TerminalUi::Alias(const std::string& path, const std::string& shownAs) {
  // An empty path would match at every position and keep the replace loop in Line from ending.
  if (!path.empty()) aliases_.emplace_back(path, shownAs);
}

std::string TerminalUi::Line(const std::string& text) const {
  std::string shown = text;
  for (const auto& [path, as] : aliases_) {
    // The search resumes after the inserted name, so a shownAs that contains path is not replaced
    // again without end.
    for (size_t at = shown.find(path); at != std::string::npos; at = shown.find(path, at + as.size()))
      shown.replace(at, path.size(), as);
  }
  // About goes through the same aliases, so that it is compared with the text in the form shown
  // there, and a message already naming the file gets no second prefix.
  std::string about = About;
  for (const auto& [path, as] : aliases_)
    if (about == path) about = as;
  if (!about.empty() && shown.find(about) == std::string::npos) shown = about + ": " + shown;
  return TerminalLine(shown);
}

void TerminalUi::Say(const std::string& text) {
  if (BeforeLine) BeforeLine();
  err_ << Line(text) << '\n' << std::flush;
}

void TerminalUi::Note(const std::string& text) {
  if (!Quiet) Say(text);
}

int TerminalUi::ShowMessage(const std::string& text, int flags, const std::string&) {
  const int buttons = flags & mb::ButtonMask;
  // Other button sets count as statements answered with IdOk; those with the information icon go
  // through Note, where --quiet drops them.
  if (buttons != mb::YesNo && buttons != mb::YesNoCancel) {
    if ((flags & mb::IconMask) == mb::IconInformation)
      Note(text);
    else
      Say(text);
    return mb::IdOk;
  }
  // Printed even with --quiet: the answer decides what the command does.
  Say(text + (AnswerYes ? " [Yes]" : " [No]"));
  return AnswerYes ? mb::IdYes : mb::IdNo;
}

void TerminalUi::FileError(const std::string& file, const std::error_code& error, const std::string&,
                           int, const std::string&) {
  if (file.empty()) {
    Say(error.message());
    return;
  }
  // The message names its own file: not the one the command is about.
  std::string about;
  // With About empty, Line adds no prefix; the second swap puts the name back for later messages.
  std::swap(about, About);
  Say(file + ": " + error.message());
  std::swap(about, About);
}

std::optional<std::string> TerminalUi::CommonDialog(const CommonDialogRequest& request) {
  Say(request.Title + ": no file given");
  return std::nullopt;
}

FileWindowAnswer TerminalUi::ShowFileWindow(const FileWindowRequest& request) {
  Say(request.Caption + ": no file given");
  return {};
}

std::string TerminalUi::ShowInputWindow(const std::string& prompt, const std::string&,
                                        const std::string&) {
  Say(prompt + ": nothing given");
  return "";
}

std::string TerminalUi::ShowSortWindow() { return "0"; }

int TerminalUi::ShowVersionWindow() { return GameVersion; }

}  // namespace zaltro::cli
