/* The game's own archive library as a lister: mount the archive, enumerate its root and
 * stat every entry, printing "name<TAB>size" per entry.
 *
 *   physfs_list ARCHIVE */
#include <physfs.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: physfs_list ARCHIVE\n");
    return 2;
  }
  if (!PHYSFS_init(argv[0]) || !PHYSFS_mount(argv[1], NULL, 0)) {
    fprintf(stderr, "physfs_list: %s\n", PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
    return 2;
  }
  static char out[1 << 16];
  setvbuf(stdout, out, _IOFBF, sizeof out);
  char** names = PHYSFS_enumerateFiles("/");
  int status = names ? 0 : 1;
  for (char** n = names; n && *n; ++n) {
    PHYSFS_Stat st;
    if (!PHYSFS_stat(*n, &st)) {
      status = 1;
      continue;
    }
    printf("%s\t%lld\n", *n, (long long)st.filesize);
  }
  PHYSFS_freeList(names);
  PHYSFS_deinit();
  return status;
}
