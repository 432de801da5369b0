// The movie library format of Descent 2 (.mvl): "DMVL", a 32-bit little-endian count, that
// many 17-byte records (13 name bytes, NUL-padded; a 32-bit little-endian size), then the
// data of each entry in record order. The game reads it through PhysicsFS
// (physfs_archiver_mvl.c), which checks the signature only; its movies are MVE files.
#pragma once

#include <string_view>

#include "archive/archive_format.h"

namespace zaltro {

extern const ArchiveFormat MvlArchiveFormat;

inline constexpr std::string_view MvlSignature = "DMVL";
inline constexpr int MvlPrologueSize = 8;  // the signature and the count

// The reader: the table of an open movie library (signature already checked).
HeaderScan ScanMvl(const FileHandle& file, bool keepEntries);

// The first bytes of every movie the engine's player takes (libmve mvelib.cpp: the
// signature, then the 16-bit values 0x001A, 0x0100 and 0x1133).
inline constexpr std::string_view MveSignature{"Interplay MVE File\x1A\0\x1A\0\x00\x01\x33\x11", 26};

}  // namespace zaltro
