/* The TXB byte rule, one copy for the library's codec and for the programs' own reading of
 * TXB entries (the viewer, check), which do without the library. The game decodes a byte by
 * rotating it left one bit, XORing it with 0xD3 and rotating it left again; a raw 0x0A is a
 * line end and is not decoded. Only inline functions: nothing links the library for them. */
#ifndef ZALTRO_COMPANION_TXB_BYTES_H
#define ZALTRO_COMPANION_TXB_BYTES_H

/* What a byte is XORed with between its two rotations. */
enum { ZaltroTxbKey = 0xD3 };

static inline unsigned char ZaltroTxbDecodeByte(unsigned char b) {
  const unsigned char left = (unsigned char)((b << 1) | (b >> 7));
  const unsigned char mixed = (unsigned char)(left ^ ZaltroTxbKey);
  return (unsigned char)((mixed << 1) | (mixed >> 7));
}

static inline unsigned char ZaltroTxbEncodeByte(unsigned char b) {
  const unsigned char right = (unsigned char)((b >> 1) | (b << 7));
  const unsigned char mixed = (unsigned char)(right ^ ZaltroTxbKey);
  return (unsigned char)((mixed >> 1) | (mixed << 7));
}

/* Plain bytes whose encoding is a byte the game does not read as data: 0x8F becomes 0x0A
 * (a line end), 0x93 becomes 0x0D, 0xA7 becomes 0x00. */
static inline int ZaltroTxbCannotEncode(unsigned char b) { return b == 0x8F || b == 0x93 || b == 0xA7; }

#endif
