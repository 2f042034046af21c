// SPDX-License-Identifier: GPL-3.0-or-later
// How many worker threads to start when the caller leaves it to the program: the CPUs
// the process may in fact run on, not the CPUs the machine has. Under `taskset -c 0,1`,
// in a Slurm job with task affinity or in a container with a CPU quota, one thread per
// core of the machine would only make the threads take turns.
//
// Two limits are read: the CPUs in the calling thread's affinity mask (which every
// thread it starts inherits), and the cgroup v2 CPU quota (`cpu.max`) of the process's
// cgroup and of every cgroup above it, the smallest of them, rounded up to whole CPUs.
// Not read: cgroup v1's cpu.cfs_quota_us, and limits of cgroups above the root that a
// cgroup namespace shows (a container sees only its own part of the tree).
// Nothing here throws for a missing, unreadable or odd file: such a file sets no limit.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace mandel {

// The number of worker threads for "0 threads, the default": the CPUs of the affinity
// mask, lowered to the cgroup v2 quota of the process, at least 1. Reads the mask and the
// files under /proc and the cgroup hierarchy on every call (nothing is kept), so a call
// after a change of the affinity sees the new mask.
unsigned DefaultWorkerCount();

// The CPUs in the calling thread's affinity mask, for any number of CPUs of the machine
// (the mask is sized to the kernel's). Where the mask cannot be read:
// std::thread::hardware_concurrency(), or 1 where that is 0.
unsigned AffinityCpuCount();

// The smallest cgroup v2 CPU quota in whole CPUs (rounded up, at least 1) on the path from
// `cgroupDir` up to `hierarchyRoot`, both levels included; nullopt where no level sets one.
// A level whose `cpu.max` is missing (also: a level that does not exist, as the process's
// own cgroup may not below a namespaced mount), unreadable, "max ..." or not of the form
// "QUOTA PERIOD" (decimal digits, PERIOD not 0, one space, an optional line end) sets no
// limit. A `cgroupDir` that is not below `hierarchyRoot` is taken as the root itself:
// nothing outside the hierarchy is read.
std::optional<unsigned> CgroupCpuLimit(const std::filesystem::path& cgroupDir,
                                       const std::filesystem::path& hierarchyRoot);

// `cpus` lowered to CgroupCpuLimit(cgroupDir, hierarchyRoot), at least 1. A quota of
// more CPUs than `cpus` does not raise it.
unsigned WorkerCount(unsigned cpus, const std::filesystem::path& cgroupDir,
                     const std::filesystem::path& hierarchyRoot);

// Where the process's cgroup v2 lies in the file system.
struct CgroupLocation {
  std::filesystem::path Dir;   // the process's own cgroup (it may not exist, see above)
  std::filesystem::path Root;  // the mount point of the cgroup2 file system
};

// Finds the cgroup from the texts of /proc/self/cgroup (its "0::PATH" line) and
// /proc/self/mountinfo (the first cgroup2 mount whose root holds PATH, else the first
// cgroup2 mount). The mount's own root, as a bind mount or a container's mount shows it,
// is taken off PATH; a PATH that leads out of the mount ("/../x", as a cgroup namespace
// shows a cgroup outside it) is taken as the mount point. nullopt without a "0::" line
// or without a cgroup2 mount (a cgroup v1 only system).
std::optional<CgroupLocation> FindCgroupV2(std::string_view procSelfCgroup,
                                           std::string_view mountinfo);

}  // namespace mandel
