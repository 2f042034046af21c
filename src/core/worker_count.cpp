// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker_count.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace mandel {
namespace {

namespace fs = std::filesystem;

// The whole of a small file, or nullopt where it cannot be opened or read (a directory
// opens but does not read). Files under /proc and cgroupfs report a size of 0, so the
// file is read to its end rather than to its size.
std::optional<std::string> ReadSmallFile(const fs::path& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (text.size() < limit) {
    in.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (!in) break;
  }
  if (in.bad()) return std::nullopt;
  return text;
}

std::optional<std::uint64_t> ParseDigits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The quota of one `cpu.max` text in whole CPUs, rounded up; nullopt for "max" or an odd
// text. A quota of 0 (which the kernel refuses to set) counts as 1.
std::optional<unsigned> QuotaCpus(std::string_view text) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint64_t> quota = ParseDigits(text.substr(0, space));
  const std::optional<std::uint64_t> period = ParseDigits(text.substr(space + 1));
  if (!quota || !period || *period == 0) return std::nullopt;
  // Divided first, so that no quota near the uint64 limit can overflow.
  const std::uint64_t cpus = *quota / *period + (*quota % *period != 0 ? 1 : 0);
  return static_cast<unsigned>(std::clamp<std::uint64_t>(cpus, 1, UINT_MAX));
}

std::optional<unsigned> LevelLimit(const fs::path& level) {
  const std::optional<std::string> text = ReadSmallFile(level / "cpu.max", 256);
  return text ? QuotaCpus(*text) : std::nullopt;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const std::size_t space = line.find(' ');
    fields.push_back(line.substr(0, space));
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  return fields;
}

// mountinfo writes a space, tab, line end and backslash in a path as \040, \011, \012
// and \134.
std::string UnescapeMountPath(std::string_view text) {
  std::string path;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size()) {
      const std::string_view octal = text.substr(i + 1, 3);
      if (std::all_of(octal.begin(), octal.end(), [](char c) { return '0' <= c && c <= '7'; })) {
        path += static_cast<char>((octal[0] - '0') * 64 + (octal[1] - '0') * 8 + (octal[2] - '0'));
        i += 3;
        continue;
      }
    }
    path += text[i];
  }
  return path;
}

struct Cgroup2Mount {
  std::string Root;        // the part of the hierarchy the mount shows
  std::string MountPoint;
};

std::vector<Cgroup2Mount> Cgroup2Mounts(std::string_view mountinfo) {
  std::vector<Cgroup2Mount> mounts;
  while (!mountinfo.empty()) {
    const std::size_t end = mountinfo.find('\n');
    const std::vector<std::string_view> fields = SplitFields(mountinfo.substr(0, end));
    mountinfo.remove_prefix(end == std::string_view::npos ? mountinfo.size() : end + 1);
    // ID, parent ID, major:minor, root, mount point, options, optional fields, "-",
    // file system type, ...: the optional fields are why the type is found after the "-".
    const auto dash = std::find(fields.begin() + std::min<std::size_t>(fields.size(), 6),
                                fields.end(), std::string_view("-"));
    if (dash == fields.end() || dash + 1 == fields.end() || *(dash + 1) != "cgroup2") continue;
    mounts.push_back({UnescapeMountPath(fields[3]), UnescapeMountPath(fields[4])});
  }
  return mounts;
}

// Lexically normal and without a trailing separator ("/a/b/" is "/a/b").
fs::path Normal(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

// `path` below `root` as a relative path (empty for the root itself); nullopt where it is
// not below it.
std::optional<fs::path> Below(const fs::path& path, const fs::path& root) {
  const fs::path relative = Normal(path).lexically_relative(Normal(root));
  if (relative.empty()) return std::nullopt;
  if (relative == ".") return fs::path();
  if (*relative.begin() == "..") return std::nullopt;
  return relative;
}

}  // namespace

unsigned AffinityCpuCount() {
  // The kernel refuses a set smaller than its own CPU mask (EINVAL), so the set grows
  // until it fits; 2^22 CPUs is far beyond any kernel's limit.
  for (std::size_t cpus = std::max(1024u, std::thread::hardware_concurrency());
       cpus <= (std::size_t{1} << 22); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (set == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    const int status = sched_getaffinity(0, size, set);
    const int error = errno;
    const int count = status == 0 ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (status == 0 && count > 0) return static_cast<unsigned>(count);
    if (status != 0 && error == EINVAL) continue;
    break;
  }
  return std::max(std::thread::hardware_concurrency(), 1u);
}

std::optional<unsigned> CgroupCpuLimit(const fs::path& cgroupDir, const fs::path& hierarchyRoot) {
  const fs::path root = Normal(hierarchyRoot);
  std::optional<unsigned> limit = LevelLimit(root);
  fs::path level = root;
  for (const fs::path& part : Below(cgroupDir, root).value_or(fs::path())) {
    level /= part;
    const std::optional<unsigned> here = LevelLimit(level);
    if (here && (!limit || *here < *limit)) limit = here;
  }
  return limit;
}

unsigned WorkerCount(unsigned cpus, const fs::path& cgroupDir, const fs::path& hierarchyRoot) {
  const std::optional<unsigned> limit = CgroupCpuLimit(cgroupDir, hierarchyRoot);
  return std::max(limit ? std::min(cpus, *limit) : cpus, 1u);
}

std::optional<CgroupLocation> FindCgroupV2(std::string_view procSelfCgroup,
                                           std::string_view mountinfo) {
  std::optional<std::string_view> path;
  while (!procSelfCgroup.empty()) {
    const std::size_t end = procSelfCgroup.find('\n');
    const std::string_view line = procSelfCgroup.substr(0, end);
    procSelfCgroup.remove_prefix(end == std::string_view::npos ? procSelfCgroup.size() : end + 1);
    if (line.starts_with("0::")) {
      path = line.substr(3);
      break;
    }
  }
  if (!path || !path->starts_with('/')) return std::nullopt;
  const std::vector<Cgroup2Mount> mounts = Cgroup2Mounts(mountinfo);
  if (mounts.empty()) return std::nullopt;
  const fs::path cgroup(*path);
  // A cgroup namespace shows a cgroup outside it as "/../..."; lexically "/.." is "/",
  // which would lead into some other cgroup below the mount.
  const bool leadsOut = std::any_of(cgroup.begin(), cgroup.end(),
                                    [](const fs::path& part) { return part == ".."; });
  if (!leadsOut) {
    for (const Cgroup2Mount& mount : mounts) {
      if (const std::optional<fs::path> relative = Below(cgroup, mount.Root)) {
        return CgroupLocation{Normal(fs::path(mount.MountPoint) / *relative),
                              Normal(mount.MountPoint)};
      }
    }
  }
  // No mount shows the cgroup's part of the tree: the mount point is all that can be read.
  return CgroupLocation{Normal(mounts.front().MountPoint), Normal(mounts.front().MountPoint)};
}

unsigned DefaultWorkerCount() {
  const unsigned cpus = AffinityCpuCount();
  const std::optional<std::string> cgroup = ReadSmallFile("/proc/self/cgroup", 1 << 16);
  const std::optional<std::string> mountinfo = ReadSmallFile("/proc/self/mountinfo", 1 << 22);
  if (!cgroup || !mountinfo) return cpus;
  const std::optional<CgroupLocation> location = FindCgroupV2(*cgroup, *mountinfo);
  return location ? WorkerCount(cpus, location->Dir, location->Root) : cpus;
}

}  // namespace mandel
