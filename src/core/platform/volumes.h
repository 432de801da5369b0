// The mounted volumes, which the file window offers in its drive list: Linux has no
// drive letters, so each mount point a user may keep files on stands for one drive.
#pragma once

#include <string>
#include <vector>

namespace zaltro {

struct MountEntry {
  std::string Device;
  std::string MountPoint;
  std::string FsType;
};

// The lines of a mounts table (the format of /proc/self/mounts), with the octal escapes
// of the kernel (\040 for a space, \011, \012, \134) turned back into their bytes.
// Lines with fewer than three fields are skipped.
std::vector<MountEntry> ParseMounts(const std::string& text);

// The mount points worth offering: kernel pseudo file systems and the system trees
// below /proc, /sys and /dev are left out, each point appears once, "/" comes first and
// the others follow in byte order. "/" is always there, even when the table lacks it.
std::vector<std::string> UserVolumes(const std::vector<MountEntry>& mounts);

// UserVolumes of the running process's mounts table; just "/" when it cannot be read.
std::vector<std::string> MountedVolumes();

// The volume of the list that holds path: the longest one that is path itself or one of
// its parent folders, compared by whole components. "/" when none fits.
std::string VolumeOf(const std::string& path, const std::vector<std::string>& volumes);

}  // namespace zaltro
