/* The least an extractor can do: the archive read a megabyte at a time, and for each
 * entry one exclusive create, one write and one close. The floor that zaltro-cli extract
 * is measured against.
 *
 *   extract_floor ARCHIVE DIR */
#define _XOPEN_SOURCE 700
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static unsigned char block[1 << 20];

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: extract_floor ARCHIVE DIR\n");
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  int dir = open(argv[2], O_RDONLY | O_DIRECTORY);
  struct stat st;
  if (fd < 0 || dir < 0 || fstat(fd, &st) != 0) {
    fprintf(stderr, "extract_floor: cannot open %s or %s\n", argv[1], argv[2]);
    return 2;
  }
  int64_t pos = 3, start = 0, length = 0;
  while (pos + 17 <= st.st_size) {
    if (pos + 17 > start + length) {
      ssize_t got = pread(fd, block, sizeof block, pos);
      if (got < 17) break;
      start = pos;
      length = got;
    }
    const unsigned char* h = block + (pos - start);
    int32_t size = (int32_t)((uint32_t)h[13] | (uint32_t)h[14] << 8 | (uint32_t)h[15] << 16 |
                             (uint32_t)h[16] << 24);
    if (size < 0 || pos + 17 + size > st.st_size) break;
    char name[14];
    memcpy(name, h, 13);
    name[13] = '\0';
    /* The data: from the block where it lies in it, else read on its own. */
    static unsigned char data[1 << 20];
    const unsigned char* bytes;
    if (pos + 17 + size <= start + length) {
      bytes = h + 17;
    } else if ((size_t)size <= sizeof data && pread(fd, data, (size_t)size, pos + 17) == size) {
      bytes = data;
    } else {
      break;
    }
    int out = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (out < 0 || write(out, bytes, (size_t)size) != size || close(out) != 0) {
      fprintf(stderr, "extract_floor: %s could not be written\n", name);
      return 1;
    }
    pos += 17 + size;
  }
  return 0;
}
