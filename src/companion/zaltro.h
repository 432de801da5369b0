/* libzaltro.so: TXB texts, the encoded briefings and endings of Descent, to plain text and
 * back. A private library of Zaltro's own two programs, which load it with dlopen from
 * lib/zaltro beside their bin folder: no header of it is installed and its SONAME carries
 * no version, so no other program should link or load it. Its C interface is what keeps
 * the editor, zaltro-cli and the library of another build of them apart (GetDLLVersion).
 *
 * Every path is a zero-terminated string. The conversions return 0 when they failed and a
 * non-zero value when the output file was written in full. The output may exist already; it
 * is replaced only when the conversion succeeded, and is otherwise left as it was. */
#ifndef ZALTRO_COMPANION_ZALTRO_H
#define ZALTRO_COMPANION_ZALTRO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ZALTRO_EXPORT __attribute__((visibility("default")))
#else
#define ZALTRO_EXPORT
#endif

/* The library's version: high byte major, low byte minor. Callers accept 256 (1.0) or more. */
ZALTRO_EXPORT int16_t GetDLLVersion(void);

/* Decodes a TXB file into a text file with CR LF line ends. */
ZALTRO_EXPORT int16_t TxbToTxt(const char* in, const char* out);

/* Encodes a text file (CR LF, LF or CR line ends, mixed as they come) into a TXB file whose
 * lines end in LF and whose last line ends with one. Fails when the text holds one of the
 * bytes 0x8F, 0x93 or 0xA7, which encode to 0x0A, 0x0D and 0x00, bytes the game reads as
 * something else than that character. */
ZALTRO_EXPORT int16_t TxtToTxb(const char* in, const char* out);

/* The three functions' types, for callers that look them up with dlsym. */
typedef int16_t (*ZaltroVersionFunction)(void);
typedef int16_t (*ZaltroConvertFunction)(const char* in, const char* out);

#ifdef __cplusplus
}
#endif

#endif
