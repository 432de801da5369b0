/* The TXB codec, over the byte rule of txb_bytes.h (a raw 0x0A is a line end and is not
 * decoded). Both conversions
 * stream through fixed buffers, so memory does not grow with the file, and both write to a
 * fresh file beside the output, unnamed where the file system allows, that takes the
 * output's name only once it is complete. */
#define _GNU_SOURCE

#include "zaltro.h"
#include "txb_bytes.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#ifndef ZALTRO_COMPANION_VERSION
#define ZALTRO_COMPANION_VERSION 0x0100
#endif

/* Input is read this much at a time; the output buffer holds what one such block can
 * become (a decoded byte may become CR LF) and a last line end. */
enum { kBufferSize = 256 * 1024, kOutputSize = 2 * kBufferSize + 16 };


/* ---- Reading ------------------------------------------------------------------------- */

typedef struct {
  int fd;
  unsigned char* buffer;
  size_t filled;
  size_t next;
  int failed;
} Input;

/* Only a regular file is read: a FIFO would wait for a writer for good and a device such
 * as /dev/zero would never end. O_NONBLOCK keeps the open itself from waiting. */
static int OpenInput(Input* in, const char* path, unsigned char* buffer) {
  struct stat st;
  in->fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  in->buffer = buffer;
  in->filled = 0;
  in->next = 0;
  in->failed = 0;
  if (in->fd < 0) return 0;
  if (fstat(in->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in->fd);
    in->fd = -1;
    return 0;
  }
  return 1;
}

/* Reads the next block into the buffer: its size, 0 at the end of the file or after a read
 * error (then failed is set). */
static size_t NextBlock(Input* in) {
  ssize_t got;
  do {
    got = read(in->fd, in->buffer, kBufferSize);
  } while (got < 0 && errno == EINTR);
  if (got < 0) in->failed = 1;
  in->filled = got > 0 ? (size_t)got : 0;
  in->next = 0;
  return in->filled;
}

static void CloseInput(Input* in) {
  if (in->fd >= 0) close(in->fd);
  in->fd = -1;
}

/* ---- Writing ------------------------------------------------------------------------- */

typedef struct {
  char* target; /* the file that is replaced at the end (a link's target, when out is one) */
  char* folder; /* target's folder, with its "/" ("" for the current folder) */
  char* temp;   /* the named fresh file beside it that receives the bytes; NULL when unnamed */
  int fd;
  int replacing;
  unsigned char* buffer;
  size_t used;
  int failed;
} Output;

static char* CopyText(const char* text) {
  size_t n = strlen(text) + 1;
  char* copy = malloc(n);
  if (copy) memcpy(copy, text, n);
  return copy;
}

/* A name beside the target that carries this process's id, so that the program can tell a
 * leftover of a killed run from a file in use: ".zaltro-<pid>-<n>.tmp". */
static char* ScratchName(const Output* out) {
  static unsigned counter;
  size_t size = strlen(out->folder) + 64;
  char* name = malloc(size);
  if (name)
    snprintf(name, size, "%s.zaltro-%ld-%u.tmp", out->folder, (long)getpid(),
             __atomic_fetch_add(&counter, 1u, __ATOMIC_RELAXED));
  return name;
}

/* Opens a new file in target's folder that nobody else has: unnamed (O_TMPFILE) where the
 * file system allows, so that nothing of it is left when the process ends before it is
 * complete; otherwise under a scratch name made exclusively, never through a link. A file
 * that replaces an existing one starts private and takes the old file's permissions; a new
 * one gets the usual ones (0666 less the umask). */
static int CreateTempBeside(Output* out, mode_t mode) {
  const char* slash = strrchr(out->target, '/');
  size_t dirLength = slash ? (size_t)(slash - out->target) + 1 : 0;
  int attempt;

  out->folder = malloc(dirLength + 1);
  if (!out->folder) return 0;
  memcpy(out->folder, out->target, dirLength);
  out->folder[dirLength] = '\0';
  out->fd = open(dirLength ? out->folder : ".", O_TMPFILE | O_WRONLY | O_CLOEXEC,
                 out->replacing ? 0600 : 0666);
  if (out->fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return 0;
  for (attempt = 0; out->fd < 0 && attempt < 1000; ++attempt) {
    free(out->temp);
    out->temp = ScratchName(out);
    if (!out->temp) return 0;
    out->fd = open(out->temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   out->replacing ? 0600 : 0666);
    if (out->fd < 0 && errno != EEXIST) break;
  }
  if (out->fd < 0) {
    free(out->temp);
    out->temp = NULL;
    return 0;
  }
  if (out->replacing && fchmod(out->fd, mode) != 0) return 0;
  return 1;
}

static int OpenOutput(Output* out, const char* path, unsigned char* buffer) {
  struct stat st;
  mode_t mode = 0;

  out->target = NULL;
  out->folder = NULL;
  out->temp = NULL;
  out->fd = -1;
  out->replacing = 0;
  out->buffer = buffer;
  out->used = 0;
  out->failed = 0;

  if (*path == '\0') return 0;
  /* Replacing a link would cut it; write to the file it names instead. A link that leads
   * nowhere is not written through (nor replaced by a file), as cp does not. */
  if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
    out->target = realpath(path, NULL);
    if (!out->target) return 0;
  }
  if (!out->target) out->target = CopyText(path);
  if (!out->target) return 0;

  if (stat(out->target, &st) == 0) {
    /* Only a regular file is replaced: never a folder, a device or a pipe. */
    if (!S_ISREG(st.st_mode)) return 0;
    if (access(out->target, W_OK) != 0) return 0;
    out->replacing = 1;
    /* The old file's permissions, but never its set-user or set-group rights. */
    mode = st.st_mode & 07777 & ~(mode_t)(S_ISUID | S_ISGID);
  } else if (errno != ENOENT) {
    return 0;
  }
  return CreateTempBeside(out, mode);
}

/* Gives the unnamed file its name path: through its descriptor where this process may,
 * else through /proc. */
static int LinkUnnamed(int fd, const char* path) {
  char self[64];
  if (linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0) return 1;
  if (errno != ENOENT && errno != EPERM && errno != EINVAL) return 0;
  snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0;
}

/* Puts the complete unnamed file under target: linked there when the name is free (it
 * appears whole, in one step); otherwise given a scratch name and renamed over the old
 * file, with the signals that end a program held back for those two calls, so that none of
 * them finds the file under the scratch name. */
static int NameUnnamed(Output* out) {
  sigset_t held, before;
  char* scratch;
  int ok = 0;
  int attempt;

  if (!out->replacing) return LinkUnnamed(out->fd, out->target);
  sigemptyset(&held);
  sigaddset(&held, SIGINT);
  sigaddset(&held, SIGTERM);
  sigaddset(&held, SIGHUP);
  sigaddset(&held, SIGQUIT);
  sigaddset(&held, SIGPIPE);
  sigaddset(&held, SIGXFSZ);
  pthread_sigmask(SIG_BLOCK, &held, &before);
  for (attempt = 0; attempt < 1000; ++attempt) {
    scratch = ScratchName(out);
    if (!scratch) break;
    if (LinkUnnamed(out->fd, scratch)) {
      ok = rename(scratch, out->target) == 0;
      if (!ok) unlink(scratch);
      free(scratch);
      break;
    }
    free(scratch);
    if (errno != EEXIST) break;
  }
  pthread_sigmask(SIG_SETMASK, &before, NULL);
  return ok;
}

static void Flush(Output* out) {
  size_t done = 0;
  while (!out->failed && done < out->used) {
    ssize_t put = write(out->fd, out->buffer + done, out->used - done);
    if (put < 0) {
      if (errno != EINTR) out->failed = 1;
      continue;
    }
    done += (size_t)put;
  }
  out->used = 0;
}

/* Room for count more bytes in the output buffer (count at most kOutputSize). */
static unsigned char* Room(Output* out, size_t count) {
  if (kOutputSize - out->used < count) Flush(out);
  return out->buffer + out->used;
}

/* Completes the output (success true) or throws the half-made file away. Returns whether
 * the output now holds every byte. */
static int CloseOutput(Output* out, int success) {
  if (out->fd >= 0) {
    if (success) {
      Flush(out);
      if (out->failed || fsync(out->fd) != 0) success = 0;
    }
    if (success && !out->temp && !NameUnnamed(out)) success = 0;
    if (close(out->fd) != 0) success = 0;
    out->fd = -1;
  } else {
    success = 0;
  }
  if (out->temp) {
    if (success && rename(out->temp, out->target) != 0) success = 0;
    if (!success) unlink(out->temp);
  }
  free(out->temp);
  free(out->target);
  free(out->folder);
  out->temp = NULL;
  out->target = NULL;
  out->folder = NULL;
  return success;
}

/* ---- Conversions --------------------------------------------------------------------- */

typedef int (*Converter)(Input* in, Output* out);

/* What each byte of a TXB is, decoded: 0 a plain byte, 1 a line end (a raw LF, a decoded
 * LF), 2 a decoded CR. */
static unsigned char decoded[256], decodedKind[256];
/* What each byte of a text is encoded: 0 a plain byte, 1 LF, 2 CR, 3 a byte that cannot be
 * encoded. */
static unsigned char encoded[256], encodedKind[256];

enum { kDecode, kEncode };

/* The bytes that are not plain, for each way (3 a TXB has, 5 a text), and whether the
 * tables have exactly these many: the eight-at-a-time runs look for these. */
static unsigned char stopBytes[2][5];
static int wordsAgree;

/* Made once, when the library is loaded. */
__attribute__((constructor)) static void MakeTables(void) {
  int b, stops[2] = {0, 0};
  for (b = 0; b < 256; ++b) {
    unsigned char plain = ZaltroTxbDecodeByte((unsigned char)b);
    decoded[b] = plain;
    decodedKind[b] = b == 0x0A || plain == '\n' ? 1 : plain == '\r' ? 2 : 0;
    encoded[b] = ZaltroTxbEncodeByte((unsigned char)b);
    encodedKind[b] = b == '\n' ? 1 : b == '\r' ? 2 : ZaltroTxbCannotEncode((unsigned char)b) ? 3 : 0;
    if (decodedKind[b] && stops[kDecode] < 5) stopBytes[kDecode][stops[kDecode]++] = (unsigned char)b;
    if (encodedKind[b] && stops[kEncode] < 5) stopBytes[kEncode][stops[kEncode]++] = (unsigned char)b;
  }
  wordsAgree = stops[kDecode] == 3 && stops[kEncode] == 5;
}

/* Runs of plain bytes, which most of a text is, go eight bytes at a time: the byte map is
 * two rotations and an XOR, done on the eight at once, and a word holds a byte that is not
 * plain exactly when one of its bytes equals one of the few that are not. */
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define ZALTRO_WORDS 1
#else
#define ZALTRO_WORDS 0
#endif
static const uint64_t kOnes = 0x0101010101010101ull;

static uint64_t RotateLeftEach(uint64_t x) { return ((x << 1) & ~kOnes) | ((x >> 7) & kOnes); }
static uint64_t RotateRightEach(uint64_t x) { return ((x >> 1) & ~(kOnes << 7)) | ((x << 7) & (kOnes << 7)); }

/* The top bit of the lowest byte of x that equals b is set (bits above it may be too). */
static uint64_t BytesEqual(uint64_t x, unsigned char b) {
  const uint64_t t = x ^ (kOnes * b);
  return (t - kOnes) & ~t & (kOnes << 7);
}

/* Converts the plain bytes at the start of from[0, count) into to (which has room for 16
 * more than it gets) and returns how many there were. */
static size_t PlainRun(int way, const unsigned char* from, size_t count, unsigned char* to) {
  const unsigned char* kind = way == kDecode ? decodedKind : encodedKind;
  const unsigned char* map = way == kDecode ? decoded : encoded;
  size_t i = 0;
#ifdef __SSE2__
  /* Sixteen at a time where the processor has 16-byte registers (every x86-64 has). */
  if (wordsAgree) {
    const __m128i ones = _mm_set1_epi8(1), tops = _mm_set1_epi8((char)0x80), key = _mm_set1_epi8((char)ZaltroTxbKey);
    const int n = way == kDecode ? 3 : 5;
    __m128i stop[5];
    int k;
    for (k = 0; k < n; ++k) stop[k] = _mm_set1_epi8((char)stopBytes[way][k]);
    for (; i + 16 <= count; i += 16) {
      __m128i x = _mm_loadu_si128((const __m128i*)(from + i)), y, hit = _mm_setzero_si128();
      int stops;
      for (k = 0; k < n; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(x, stop[k]));
      if (way == kDecode) {
        y = _mm_or_si128(_mm_add_epi8(x, x), _mm_and_si128(_mm_srli_epi16(x, 7), ones));
        y = _mm_xor_si128(y, key);
        y = _mm_or_si128(_mm_add_epi8(y, y), _mm_and_si128(_mm_srli_epi16(y, 7), ones));
      } else {
        y = _mm_or_si128(_mm_andnot_si128(tops, _mm_srli_epi16(x, 1)), _mm_and_si128(_mm_slli_epi16(x, 7), tops));
        y = _mm_xor_si128(y, key);
        y = _mm_or_si128(_mm_andnot_si128(tops, _mm_srli_epi16(y, 1)), _mm_and_si128(_mm_slli_epi16(y, 7), tops));
      }
      _mm_storeu_si128((__m128i*)(to + i), y);
      stops = _mm_movemask_epi8(hit);
      if (stops) return i + (size_t)__builtin_ctz((unsigned)stops);
    }
  }
#endif
#if ZALTRO_WORDS
  for (; wordsAgree && i + 8 <= count; i += 8) {
    uint64_t x, stops, y;
    memcpy(&x, from + i, 8);
    if (way == kDecode) {
      stops = BytesEqual(x, stopBytes[kDecode][0]) | BytesEqual(x, stopBytes[kDecode][1]) |
              BytesEqual(x, stopBytes[kDecode][2]);
      y = RotateLeftEach(RotateLeftEach(x) ^ (kOnes * ZaltroTxbKey));
    } else {
      stops = BytesEqual(x, stopBytes[kEncode][0]) | BytesEqual(x, stopBytes[kEncode][1]) |
              BytesEqual(x, stopBytes[kEncode][2]) | BytesEqual(x, stopBytes[kEncode][3]) |
              BytesEqual(x, stopBytes[kEncode][4]);
      y = RotateRightEach(RotateRightEach(x) ^ (kOnes * ZaltroTxbKey));
    }
    memcpy(to + i, &y, 8);
    if (stops) return i + (size_t)(__builtin_ctzll(stops) >> 3);
  }
#endif
  for (; i < count && kind[from[i]] == 0; ++i) to[i] = map[from[i]];
  return i;
}

/* The decoded stream may use any line ends (raw LF, decoded LF, decoded CR or CR LF); each
 * becomes one CR LF. */
static int DecodeStream(Input* in, Output* out) {
  int pendingCr = 0;
  size_t got;
  /* Once a write has failed nothing more can reach the output: stop reading. */
  while (!out->failed && (got = NextBlock(in)) > 0) {
    const unsigned char* from = in->buffer;
    unsigned char* to = Room(out, 2 * got);
    unsigned char* start = to;
    size_t i;
    for (i = 0; i < got; ++i) {
      if (decodedKind[from[i]] == 0) {
        if (pendingCr) {
          *to++ = '\r';
          *to++ = '\n';
          pendingCr = 0;
        }
        const size_t run = PlainRun(kDecode, from + i, got - i, to);
        to += run;
        i += run;
        if (i == got) break;
      }
      if (decodedKind[from[i]] == 1) {
        *to++ = '\r';
        *to++ = '\n';
        pendingCr = 0;
      } else {
        if (pendingCr) {
          *to++ = '\r';
          *to++ = '\n';
        }
        pendingCr = 1;
      }
    }
    out->used += (size_t)(to - start);
  }
  if (pendingCr) {
    unsigned char* to = Room(out, 2);
    to[0] = '\r';
    to[1] = '\n';
    out->used += 2;
  }
  return !in->failed;
}

/* CR LF, lone LF and lone CR each become one raw LF; every other byte is encoded; a last
 * line without a line end gets one. */
#ifdef ZALTRO_COMPANION_WITHOUT_TXT_TO_TXB
__attribute__((unused))
#endif
static int EncodeStream(Input* in, Output* out) {
  int pendingCr = 0;
  int lastWasLineEnd = 1; /* an empty text stays empty */
  size_t got;
  while (!out->failed && (got = NextBlock(in)) > 0) {
    const unsigned char* from = in->buffer;
    unsigned char* to = Room(out, got + 16);
    unsigned char* start = to;
    size_t i;
    for (i = 0; i < got; ++i) {
      if (encodedKind[from[i]] == 0) {
        if (pendingCr) {
          *to++ = 0x0A;
          pendingCr = 0;
        }
        const size_t run = PlainRun(kEncode, from + i, got - i, to);
        to += run;
        i += run;
        lastWasLineEnd = 0;
        if (i == got) break;
      }
      switch (encodedKind[from[i]]) {
        case 1:
          *to++ = 0x0A;
          pendingCr = 0;
          lastWasLineEnd = 1;
          break;
        case 2:
          if (pendingCr) *to++ = 0x0A;
          pendingCr = 1;
          lastWasLineEnd = 1;
          break;
        default:
          out->used += (size_t)(to - start);
          return 0;
      }
    }
    out->used += (size_t)(to - start);
  }
  if (pendingCr || !lastWasLineEnd) {
    *Room(out, 1) = 0x0A;
    out->used += 1;
  }
  return !in->failed;
}

static int16_t Convert(const char* inPath, const char* outPath, Converter converter) {
  unsigned char* buffers;
  Input in;
  Output out;
  int ok;

  if (!inPath || !outPath) return 0;
  buffers = malloc((size_t)kBufferSize + (size_t)kOutputSize);
  if (!buffers) return 0;
  if (!OpenInput(&in, inPath, buffers)) {
    free(buffers);
    return 0;
  }
  ok = OpenOutput(&out, outPath, buffers + kBufferSize);
  if (ok) ok = converter(&in, &out);
  ok = CloseOutput(&out, ok);
  CloseInput(&in);
  free(buffers);
  return ok ? 1 : 0;
}

ZALTRO_EXPORT int16_t GetDLLVersion(void) { return ZALTRO_COMPANION_VERSION; }

ZALTRO_EXPORT int16_t TxbToTxt(const char* in, const char* out) {
  return Convert(in, out, DecodeStream);
}

/* A build for the binding's tests leaves this function out, as an old library would. */
#ifndef ZALTRO_COMPANION_WITHOUT_TXT_TO_TXB
ZALTRO_EXPORT int16_t TxtToTxb(const char* in, const char* out) {
  return Convert(in, out, EncodeStream);
}
#endif
