/*
 * Turns byte strings into JSON strings and arrays. JsonText copies multi-byte UTF-8 characters
 * through and hands the runs between them to JsonString, so both spell quotes, backslashes and
 * control bytes alike.
 */
#include "cli/json_text.h"

#include <cstdio>

#include "cli/terminal_ui.h"

namespace zaltro::cli {

std::string JsonString(const std::string& bytes) {
  std::string out = "\"";
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '"' || b == '\\') {
      out += '\\';
      out += ch;
    } else if (b >= 0x20 && b < 0x7f) {
      out += ch;
    } else {
      char u[7];
      std::snprintf(u, sizeof u, "\\u%04x", b);
      out += u;
    }
  }
  return out + "\"";
}

std::string JsonText(const std::string& text) {
  std::string out;
  size_t plainFrom = 0;  // start of the run of bytes JsonString is to give
  const auto flush = [&](size_t upTo) {
    if (upTo > plainFrom) {
      const std::string quoted = JsonString(text.substr(plainFrom, upTo - plainFrom));
      // Leaves out JsonString's own quotes, its first and last byte; the whole text gets one pair
      // at the end.
      out.append(quoted, 1, quoted.size() - 2);
    }
  };
  for (size_t i = 0; i < text.size();) {
    const size_t length = static_cast<unsigned char>(text[i]) < 0x80 ? 0 : Utf8CharLength(text, i);
    if (length == 0) {
      // ASCII and invalid bytes stay in the pending run.
      ++i;
      continue;
    }
    flush(i);
    out.append(text, i, length);
    i += length;
    plainFrom = i;
  }
  flush(text.size());
  return "\"" + out + "\"";
}

std::string JsonStrings(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) out += ',';
    out += JsonString(texts[i]);
  }
  return out + "]";
}

}  // namespace zaltro::cli
