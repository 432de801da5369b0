// What the game-file decoders read from: a file of a known size read a piece at a time, so
// that a directory or one bitmap can be taken from a 1 GiB entry without reading the rest,
// and the fields these layouts are made of (little-endian, but for IFF's big-endian ones).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zaltro {

struct ByteSource {
  // Up to count bytes from offset; fewer at the end (or where the file ends early).
  std::function<std::string(int64_t offset, int64_t count)> Read;
  int64_t Size = 0;

  // Exactly count bytes at offset, or false (nothing past Size is asked for).
  bool ReadExactly(int64_t offset, int64_t count, std::string& out) const {
    if (offset < 0 || count < 0 || offset > Size || count > Size - offset) return false;
    out = Read(offset, count);
    return static_cast<int64_t>(out.size()) == count;
  }
};

// A source over bytes held in memory (tests, fuzzing, small entries read whole).
inline ByteSource BytesSource(const std::string& bytes) {
  return ByteSource{[&bytes](int64_t offset, int64_t count) {
                      if (offset < 0 || offset >= static_cast<int64_t>(bytes.size()) || count <= 0)
                        return std::string();
                      return bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(count));
                    },
                    static_cast<int64_t>(bytes.size())};
}

inline unsigned U8(const std::string& b, size_t at) { return static_cast<unsigned char>(b[at]); }
inline unsigned Le16(const std::string& b, size_t at) { return U8(b, at) | (U8(b, at + 1) << 8); }
inline uint32_t Le32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(Le16(b, at)) | (static_cast<uint32_t>(Le16(b, at + 2)) << 16);
}
// The big-endian fields of IFF pictures.
inline unsigned Be16(const std::string& b, size_t at) { return (U8(b, at) << 8) | U8(b, at + 1); }
inline uint32_t Be32(const std::string& b, size_t at) {
  return (static_cast<uint32_t>(Be16(b, at)) << 16) | Be16(b, at + 2);
}
inline int32_t Le32s(const std::string& b, size_t at) { return static_cast<int32_t>(Le32(b, at)); }

// A fixed-size name field up to its first NUL.
inline std::string FieldName(const std::string& b, size_t at, size_t size) {
  std::string name = b.substr(at, size);
  const size_t nul = name.find('\0');
  return nul == std::string::npos ? name : name.substr(0, nul);
}

}  // namespace zaltro
