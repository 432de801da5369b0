/* The least an archive lister can do: one 17-byte pread per header and one printed line
 * ("name<TAB>size") per entry, stopping where the archive reader stops. The floor that
 * zaltro-cli list is measured against. With --blocks it reads the file a megabyte at a
 * time instead, the better floor where entries are small. A movie library ("DMVL") has
 * its records in one table after its count: they are read the same two ways.
 *
 *   header_scan [--blocks] ARCHIVE */
#define _XOPEN_SOURCE 700
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
  int blocks = argc == 3 && strcmp(argv[1], "--blocks") == 0;
  if (argc != 2 + blocks) {
    fprintf(stderr, "usage: header_scan [--blocks] ARCHIVE\n");
    return 2;
  }
  argv += blocks;
  int fd = open(argv[1], O_RDONLY);
  struct stat st;
  unsigned char sig[8];
  const int ok = fd >= 0 && fstat(fd, &st) == 0 && pread(fd, sig, 3, 0) == 3;
  const int mvl = ok && memcmp(sig, "DMV", 3) == 0 && pread(fd, sig, 8, 0) == 8 && memcmp(sig, "DMVL", 4) == 0;
  if (!ok || (!mvl && memcmp(sig, "DHF", 3) != 0)) {
    fprintf(stderr, "header_scan: %s is not an archive\n", argv[1]);
    return 2;
  }
  /* A movie library: its records one after the other, no data between them. */
  const int64_t records = mvl ? (int64_t)((uint32_t)sig[4] | (uint32_t)sig[5] << 8 |
                                          (uint32_t)sig[6] << 16 | (uint32_t)sig[7] << 24)
                              : -1;
  const int64_t tableEnd = 8 + 17 * records;
  static char out[1 << 16];
  setvbuf(stdout, out, _IOFBF, sizeof out);
  int64_t pos = mvl ? 8 : 3;
  unsigned char header[17];
  static unsigned char block[1 << 20];
  int64_t blockStart = 0, blockLength = 0;
  while (mvl ? pos < tableEnd && tableEnd <= st.st_size : pos + 1 < st.st_size) {
    if (!blocks) {
      if (pread(fd, header, 17, pos) != 17) break;
    } else {
      if (pos + 17 > blockStart + blockLength) {
        ssize_t got = pread(fd, block, sizeof block, pos);
        if (got < 17) break;
        blockStart = pos;
        blockLength = got;
      }
      memcpy(header, block + (pos - blockStart), 17);
    }
    int32_t size = (int32_t)((uint32_t)header[13] | (uint32_t)header[14] << 8 |
                             (uint32_t)header[15] << 16 | (uint32_t)header[16] << 24);
    if (size < 0) break;
    size_t n = 0;
    while (n < 13 && header[n]) ++n;
    fwrite(header, 1, n, stdout);
    printf("\t%d\n", (int)size);
    pos += 17 + (mvl ? 0 : (int64_t)size);
  }
  close(fd);
  return fflush(stdout) == 0 ? 0 : 1;
}
