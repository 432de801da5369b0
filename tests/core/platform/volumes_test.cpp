/*
 * Tests the way from the system's mount table to the volumes offered to the user: the text is
 * parsed into entries, the entries are filtered and sorted into folders, and a path is matched to
 * the folder that holds it. All but one of the tests use fixed tables, so their results do not
 * depend on the machine.
 */
#include "platform/volumes.h"

#include <gtest/gtest.h>

namespace zaltro {
namespace {

TEST(Volumes, ParseMountsReadsFieldsAndUndoesEscapes) {
  // The table writes special characters as a backslash and three octal digits: 040 is a space and
  // 134 a backslash. The line with two fields and the blank one are skipped, which leaves four
  // entries.
  const std::string table =
      "/dev/sda1 / ext4 rw,relatime 0 0\n"
      "/dev/sdb1 /media/al/MY\\040DISK vfat rw 0 0\n"
      "//srv/share /mnt/back\\134slash cifs rw 0 0\n"
      "broken-line-with-two fields\n"
      "\n"
      "tmpfs /tmp tmpfs rw 0 0\n";
  const auto mounts = ParseMounts(table);
  ASSERT_EQ(mounts.size(), 4u);
  EXPECT_EQ(mounts[0].Device, "/dev/sda1");
  EXPECT_EQ(mounts[0].MountPoint, "/");
  EXPECT_EQ(mounts[0].FsType, "ext4");
  EXPECT_EQ(mounts[1].MountPoint, "/media/al/MY DISK");
  EXPECT_EQ(mounts[2].MountPoint, "/mnt/back\\slash");
  EXPECT_EQ(mounts[3].MountPoint, "/tmp");
}

TEST(Volumes, UserVolumesPutsRootFirstAndLeavesOutSystemTrees) {
  // Neither path nor type decides alone: tmpfs is kept at /tmp but dropped at /dev/shm, while
  // /cgroups goes because of its type. A mount point that does not start with "/" is dropped too.
  const std::vector<MountEntry> mounts = {
      {"tmpfs", "/tmp", "tmpfs"},
      {"proc", "/proc", "proc"},
      {"sysfs", "/sys", "sysfs"},
      {"tmpfs", "/sys/fs/cgroup", "tmpfs"},
      {"devtmpfs", "/dev", "devtmpfs"},
      {"tmpfs", "/dev/shm", "tmpfs"},
      {"cgroup2", "/cgroups", "cgroup2"},
      {"/dev/sdb1", "/media/usb", "vfat"},
      {"/dev/sda1", "/", "ext4"},
      {"/dev/sdc1", "/home", "ext4"},
      {"/dev/sdc1", "/home", "ext4"},  // mounted twice: listed once
      {"/dev/sdd1", "/developer", "ext4"},  // only looks like /dev
      {"none", "relative", "ext4"},
  };
  const std::vector<std::string> expected = {"/", "/developer", "/home", "/media/usb", "/tmp"};
  EXPECT_EQ(UserVolumes(mounts), expected);
  // Without a root line "/" is still offered.
  EXPECT_EQ(UserVolumes({}), std::vector<std::string>{"/"});
}

TEST(Volumes, MountedVolumesStartsWithRoot) {
  // The result depends on the machine running the test, so only the leading root can be checked.
  const auto volumes = MountedVolumes();
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes.front(), "/");
}

TEST(Volumes, VolumeOfTakesTheLongestWholeComponentMatch) {
  const std::vector<std::string> volumes = {"/", "/home", "/home/al/usb", "/media"};
  struct Case {
    const char* path;
    const char* volume;
  } cases[] = {
      {"/", "/"},
      {"/etc/passwd", "/"},
      {"/home", "/home"},
      {"/home/al", "/home"},
      {"/home/al/usb/x", "/home/al/usb"},
      {"/homework", "/"},  // a prefix of letters is not a parent folder
      {"/media/", "/media"},
      {"relative/path", "/"},
  };
  // "/home/al/usb/x" lies under three of the volumes and gets the longest. A path under none of
  // them, even a relative one, falls back to "/".
  for (const auto& c : cases) EXPECT_EQ(VolumeOf(c.path, volumes), c.volume) << c.path;
}

}  // namespace
}  // namespace zaltro
