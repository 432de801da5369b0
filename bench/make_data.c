/* Synthetic data for the benchmarks, the same on every run (a fixed pseudo-random stream).
 *
 *   make_data hog ARCHIVE COUNT MAXSIZE  an archive of COUNT entries of 0..MAXSIZE-1 bytes,
 *                                        12-character names in shuffled order with a mix of
 *                                        the game's file types
 *   make_data files DIR COUNT SIZE       COUNT files DIR/f00000.dat ... of SIZE bytes each
 *   make_data file PATH SIZE             one file of SIZE bytes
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

static int MakeHog(const char* path, long count, long maxSize) {
  static const char* const types[] = {"RDL", "RL2", "TXB", "PCX", "HMP", "BBM", "POF", "256",
                                      "LGT", "CLR", "TEX", "HAM"};
  FILE* f = fopen(path, "wb");
  if (!f) {
    perror(path);
    return 0;
  }
  fwrite("DHF", 1, 3, f);
  for (long i = 0; i < count; ++i) {
    /* Numbers in a scrambled order (an odd multiplier modulo a power of ten is a
     * permutation there), so that sorting has work to do. */
    unsigned long number = (unsigned long)((i * 7919L + 13) % 10000000L);
    char name[13] = {0};
    snprintf(name, sizeof name, "%08lu.%s", number, types[Next() % 12]);
    uint32_t size = (uint32_t)(Next() % (uint64_t)maxSize);
    unsigned char le[4] = {size & 255, (size >> 8) & 255, (size >> 16) & 255, size >> 24};
    if (fwrite(name, 1, 13, f) != 13 || fwrite(le, 1, 4, f) != 4 || !Fill(f, size)) {
      perror(path);
      return 0;
    }
  }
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
  if (argc == 5 && strcmp(argv[1], "hog") == 0)
    return MakeHog(argv[2], atol(argv[3]), atol(argv[4])) ? 0 : 1;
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
  if (argc == 4 && strcmp(argv[1], "file") == 0)
    return MakeFile(argv[2], strtoull(argv[3], NULL, 10)) ? 0 : 1;
  if (argc == 4 && strcmp(argv[1], "text") == 0)
    return MakeText(argv[2], strtoull(argv[3], NULL, 10)) ? 0 : 1;
  fprintf(stderr,
          "usage: make_data hog ARCHIVE COUNT MAXSIZE | files DIR COUNT SIZE | file PATH SIZE | "
          "text PATH SIZE\n");
  return 2;
}
