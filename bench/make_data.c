/* Synthetic data for the benchmarks, the same on every run (a fixed pseudo-random stream).
 *
 *   make_data hog|mvl ARCHIVE COUNT MAXSIZE  an archive (a movie library) of COUNT entries of 0..MAXSIZE-1 bytes,
 *                                        12-character names in shuffled order with a mix of
 *                                        the game's file types
 *   make_data files DIR COUNT SIZE       COUNT files DIR/f00000.dat ... of SIZE bytes each
 *   make_data file PATH SIZE             one file of SIZE bytes
 *   make_data pig ARCHIVE RAWDIR COUNT   an archive of GROUPA.PIG (COUNT 64 x 64 bitmaps of
 *                                        the game's layout, every third run-length encoded)
 *                                        and GROUPA.256, and the same bitmaps through the
 *                                        palette as raw RGB, RAWDIR/b00000.rgb ...
 *   make_data mission ARCHIVE COUNT SIZE an archive of COUNT Descent 2 levels of SIZE bytes
 *                                        (as many segments as fit, one player start) and
 *                                        the .mn2 mission file beside it that lists them
 *   make_data text PATH SIZE             a text of SIZE bytes: lines of printable ASCII of
 *                                        up to 80 characters, each ending in CR LF */
#define _XOPEN_SOURCE 700
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static uint64_t state = 0x9E3779B97F4A7C15ull;

static uint64_t Next(void) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

static int Fill(FILE* f, uint64_t size) {
  static uint64_t block[8192];
  while (size > 0) {
    size_t n = size < sizeof block ? (size_t)size : sizeof block;
    for (size_t i = 0; i < (n + 7) / 8; ++i) block[i] = Next();
    if (fwrite(block, 1, n, f) != n) return 0;
    size -= n;
  }
  return 1;
}

static int Close(FILE* f, const char* path) {
  if (fclose(f) != 0) {
    perror(path);
    return 0;
  }
  return 1;
}

/* mvl: a movie library of the same names and sizes (its table first, then the data). */
static int MakeHog(const char* path, long count, long maxSize, int mvl) {
  static const char* const types[] = {"RDL", "RL2", "TXB", "PCX", "HMP", "BBM", "POF", "256",
                                      "LGT", "CLR", "TEX", "HAM"};
  FILE* f = fopen(path, "wb");
  if (!f) {
    perror(path);
    return 0;
  }
  uint32_t* sizes = mvl ? calloc((size_t)count + 1, sizeof *sizes) : NULL;
  if (mvl) {
    const uint32_t n = (uint32_t)count;
    const unsigned char le[4] = {n & 255, (n >> 8) & 255, (n >> 16) & 255, n >> 24};
    if (!sizes || fwrite("DMVL", 1, 4, f) != 4 || fwrite(le, 1, 4, f) != 4) {
      perror(path);
      return 0;
    }
  } else {
    fwrite("DHF", 1, 3, f);
  }
  for (long i = 0; i < count; ++i) {
    /* Numbers in a scrambled order (an odd multiplier modulo a power of ten is a
     * permutation there), so that sorting has work to do. */
    unsigned long number = (unsigned long)((i * 7919L + 13) % 10000000L);
    char name[13] = {0};
    snprintf(name, sizeof name, "%08lu.%s", number, types[Next() % 12]);
    uint32_t size = (uint32_t)(Next() % (uint64_t)maxSize);
    unsigned char le[4] = {size & 255, (size >> 8) & 255, (size >> 16) & 255, size >> 24};
    if (fwrite(name, 1, 13, f) != 13 || fwrite(le, 1, 4, f) != 4 || (!mvl && !Fill(f, size))) {
      perror(path);
      return 0;
    }
    if (mvl) sizes[i] = size;
  }
  for (long i = 0; mvl && i < count; ++i) {
    if (!Fill(f, sizes[i])) {
      perror(path);
      return 0;
    }
  }
  free(sizes);
  return Close(f, path);
}

static int MakeFile(const char* path, uint64_t size) {
  FILE* f = fopen(path, "wb");
  if (!f || !Fill(f, size)) {
    perror(path);
    return 0;
  }
  return Close(f, path);
}

static void Le32(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = (unsigned char)(v >> (8 * i));
}

static int PutEntry(FILE* f, const char* name, const unsigned char* data, uint32_t size) {
  char field[13] = {0};
  strncpy(field, name, 12);
  unsigned char le[4];
  Le32(le, size);
  return fwrite(field, 1, 13, f) == 13 && fwrite(le, 1, 4, f) == 4 && fwrite(data, 1, size, f) == size;
}

enum { Side = 64 };

static int MakePig(const char* archive, const char* rawDir, long count) {
  /* The palette: 6-bit ramps, then 34 fade tables. */
  static unsigned char palette[9472];
  for (int i = 0; i < 256; ++i) {
    palette[3 * i] = (unsigned char)(i % 64);
    palette[3 * i + 1] = (unsigned char)((i / 4) % 64);
    palette[3 * i + 2] = (unsigned char)(63 - i % 64);
  }
  for (int i = 768; i < 9472; ++i) palette[i] = (unsigned char)(i % 256);
  size_t capacity = 12 + 18 * (size_t)count + (size_t)count * (Side * Side * 2 + 8 + Side);
  unsigned char* pig = malloc(capacity);
  if (!pig) return 0;
  memcpy(pig, "PPIG", 4);
  Le32(pig + 4, 2);
  Le32(pig + 8, (uint32_t)count);
  size_t data = 12 + 18 * (size_t)count, at = data;
  unsigned char pixels[Side * Side], rgb[Side * Side * 3];
  char path[4096];
  for (long b = 0; b < count; ++b) {
    /* Bands and blocks with a little noise: pictures that compress as textures do. */
    for (int y = 0; y < Side; ++y)
      for (int x = 0; x < Side; ++x)
        pixels[y * Side + x] = (unsigned char)(((x / 8 + y / 4 + b) * 9 + (Next() % 4 == 0 ? Next() % 3 : 0)) % 254);
    unsigned char* h = pig + 12 + 18 * b;
    memset(h, 0, 18);
    snprintf((char*)h, 9, "b%05d", (int)(b % 100000));
    h[9] = Side;
    h[10] = Side;
    h[12] = (b % 3 == 0) ? 8 : 0;
    h[13] = pixels[0];
    Le32(h + 14, (uint32_t)(at - data));
    if (b % 3 == 0) {
      /* The game's rows: runs of 2-31 as (0xE0|n, colour), single pixels as themselves. */
      size_t start = at;
      at += 4 + Side;
      for (int y = 0; y < Side; ++y) {
        size_t row = at;
        for (int x = 0; x < Side;) {
          unsigned char c = pixels[y * Side + x];
          int n = 1;
          while (x + n < Side && n < 31 && pixels[y * Side + x + n] == c) ++n;
          if (n == 1 && c < 0xe0) {
            pig[at++] = c;
          } else {
            pig[at++] = (unsigned char)(0xe0 | n);
            pig[at++] = c;
          }
          x += n;
        }
        pig[at++] = 0xe0;
        pig[start + 4 + y] = (unsigned char)(at - row);
      }
      Le32(pig + start, (uint32_t)(at - start));
    } else {
      memcpy(pig + at, pixels, sizeof pixels);
      at += sizeof pixels;
    }
    for (int i = 0; i < Side * Side; ++i)
      for (int k = 0; k < 3; ++k) rgb[3 * i + k] = (unsigned char)((palette[3 * pixels[i] + k] * 255 + 31) / 63);
    snprintf(path, sizeof path, "%s/b%05d.rgb", rawDir, (int)(b % 100000));
    FILE* r = fopen(path, "wb");
    if (!r || fwrite(rgb, 1, sizeof rgb, r) != sizeof rgb || !Close(r, path)) return 0;
  }
  FILE* f = fopen(archive, "wb");
  if (!f) {
    perror(archive);
    return 0;
  }
  int ok = fwrite("DHF", 1, 3, f) == 3 && PutEntry(f, "GROUPA.PIG", pig, (uint32_t)at) &&
           PutEntry(f, "GROUPA.256", palette, sizeof palette);
  free(pig);
  return ok && Close(f, archive);
}

static void Put(unsigned char** p, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) *(*p)++ = (unsigned char)(v >> (8 * i));
}

/* A level whose every byte the game reads: header, mine of 8 vertices and nsegs segments
 * without children (six textured sides each), game data with one player object. */
static size_t MakeLevel(unsigned char* out, size_t size) {
  unsigned char* p = out;
  memcpy(p, "LVLP", 4), p += 4;
  Put(&p, 8, 4);
  unsigned char* offsets = p;
  p += 8;
  memset(p, 0, 7), p += 7;
  memcpy(p, "groupa.256\n", 11), p += 11;
  Put(&p, 30, 4), Put(&p, (uint32_t)-1, 4), Put(&p, 0, 4);
  memset(p, 0, 40), p += 40;
  const uint32_t mine = (uint32_t)(p - out);
  size_t nsegs = (size - 600) / 110;
  if (nsegs > 9000) nsegs = 9000;
  *p++ = 0;
  Put(&p, 8, 2), Put(&p, (uint32_t)nsegs, 2);
  for (int i = 0; i < 24; ++i) Put(&p, (uint32_t)((i % 3 == 0) ? 0x140000 : 0), 4);
  for (size_t s = 0; s < nsegs; ++s) {
    *p++ = 0;
    for (int k = 0; k < 8; ++k) Put(&p, (uint32_t)k, 2);
    *p++ = 0;
    for (int side = 0; side < 6; ++side) {
      Put(&p, (uint32_t)((s * 7 + (size_t)side) % 900), 2);
      memset(p, 0, 12), p += 12;
    }
  }
  memset(p, 0, 8 * nsegs), p += 8 * nsegs;
  const uint32_t game = (uint32_t)(p - out);
  Put(&p, 0x6705, 2), Put(&p, 31, 2), Put(&p, 0, 4);
  memset(p, 0, 15), p += 15;
  Put(&p, 1, 4), Put(&p, (uint32_t)-1, 4), Put(&p, 0, 4);
  const uint32_t objects = game + 143 + 5 + 2;
  Put(&p, objects, 4), Put(&p, 1, 4), Put(&p, 264, 4);
  const uint32_t sizes[] = {24, 16, 52, 0, 42, 20, 8, 8};
  for (int i = 0; i < 8; ++i) Put(&p, (uint32_t)-1, 4), Put(&p, i == 4 ? 1 : 0, 4), Put(&p, sizes[i], 4);
  memcpy(p, "Cube\n", 5), p += 5;
  Put(&p, 0, 2);
  /* The player: physics movement, a polygon model. */
  *p++ = 4, *p++ = 0, *p++ = 0, *p++ = 1, *p++ = 1, *p++ = 0;
  Put(&p, 0, 2);
  memset(p, 0, 79 - 8 + 64 + 72), p += 79 - 8 + 64 + 72;
  unsigned char* q = offsets;
  Put(&q, mine, 4), Put(&q, game, 4);
  const size_t used = (size_t)(p - out);
  if (used < size) memset(p, 0, size - used);
  return used < size ? size : used;
}

static int MakeMission(const char* path, long count, size_t size) {
  FILE* f = fopen(path, "wb");
  unsigned char* level = malloc(size + 4096);
  if (!f || !level) {
    perror(path);
    return 0;
  }
  const size_t length = MakeLevel(level, size);
  fwrite("DHF", 1, 3, f);
  char mission[4096];
  const char* dot = strrchr(path, '.');
  snprintf(mission, sizeof mission, "%.*s.mn2", (int)(dot ? dot - path : (long)strlen(path)), path);
  FILE* m = fopen(mission, "wb");
  if (!m) {
    perror(mission);
    return 0;
  }
  fprintf(m, "name = Bench\r\ntype = normal\r\nnum_levels = %ld\r\n", count);
  for (long i = 0; i < count; ++i) {
    char name[13] = {0};
    snprintf(name, sizeof name, "level%02d.rl2", (int)((i + 1) % 100));
    fprintf(m, "%s\r\n", name);
    unsigned char le[4] = {length & 255, (length >> 8) & 255, (length >> 16) & 255, length >> 24};
    if (fwrite(name, 1, 13, f) != 13 || fwrite(le, 1, 4, f) != 4 || fwrite(level, 1, length, f) != length) {
      perror(path);
      return 0;
    }
  }
  free(level);
  return Close(m, mission) && Close(f, path);
}

static int MakeText(const char* path, uint64_t size) {
  FILE* f = fopen(path, "wb");
  if (!f) {
    perror(path);
    return 0;
  }
  uint64_t column = 0, limit = 20 + Next() % 61;
  for (uint64_t i = 0; i < size; ++i) {
    int c;
    if (size - i >= 2 && column == limit) {
      c = '\r';
    } else if (column > limit) {
      c = '\n';
      column = 0;
      limit = 20 + Next() % 61;
      if (putc(c, f) == EOF) break;
      continue;
    } else {
      c = ' ' + (int)(Next() % 95);
    }
    ++column;
    if (putc(c, f) == EOF) break;
  }
  if (ferror(f)) {
    perror(path);
    fclose(f);
    return 0;
  }
  return Close(f, path);
}

int main(int argc, char** argv) {
  if (argc == 5 && strcmp(argv[1], "pig") == 0) return MakePig(argv[2], argv[3], atol(argv[4])) ? 0 : 1;
  if (argc == 5 && strcmp(argv[1], "hog") == 0)
    return MakeHog(argv[2], atol(argv[3]), atol(argv[4]), 0) ? 0 : 1;
  if (argc == 5 && strcmp(argv[1], "mvl") == 0)
    return MakeHog(argv[2], atol(argv[3]), atol(argv[4]), 1) ? 0 : 1;
  if (argc == 5 && strcmp(argv[1], "files") == 0) {
    long count = atol(argv[3]);
    uint64_t size = strtoull(argv[4], NULL, 10);
    char path[4096];
    for (long i = 0; i < count; ++i) {
      snprintf(path, sizeof path, "%s/f%05ld.dat", argv[2], i);
      if (!MakeFile(path, size)) return 1;
    }
    return 0;
  }
  if (argc == 5 && strcmp(argv[1], "mission") == 0)
    return MakeMission(argv[2], atol(argv[3]), strtoull(argv[4], NULL, 10)) ? 0 : 1;
  if (argc == 4 && strcmp(argv[1], "file") == 0)
    return MakeFile(argv[2], strtoull(argv[3], NULL, 10)) ? 0 : 1;
  if (argc == 4 && strcmp(argv[1], "text") == 0)
    return MakeText(argv[2], strtoull(argv[3], NULL, 10)) ? 0 : 1;
  fprintf(stderr,
          "usage: make_data hog|mvl ARCHIVE COUNT MAXSIZE | files DIR COUNT SIZE | file PATH SIZE |\n"
          "       pig ARCHIVE RAWDIR COUNT | mission ARCHIVE COUNT SIZE | text PATH SIZE\n");
  return 2;
}
