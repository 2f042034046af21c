// SPDX-License-Identifier: GPL-3.0-or-later
#include <sched.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "worker_count.h"

namespace mandel {
namespace {

namespace fs = std::filesystem;

// Fake cgroup hierarchies in a fresh temporary folder, one per case: `Root()` is the
// hierarchy's root, and `Base()`, the folder above it, lies outside the hierarchy.
class FakeCgroupTree : public ::testing::Test {
 protected:
  // mkdtemp puts the folder's real name over the six X's in the string's own buffer, so `name`
  // must be writable and holds the path only after the call.
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "worker_count_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder_ = name;
  }
  void TearDown() override {
    // The overload with an error_code reports a failed removal there instead of throwing, so
    // leftovers in the temporary folder do not fail the test.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Starts the next case's tree, empty but for its root.
  void NewTree() {
    // The counter grows before use, so the trees of one test are the folders 1, 2, 3 and so on,
    // and no cpu.max of an earlier case is found by a later one.
    base_ = folder_ / std::to_string(++trees_);
    fs::create_directories(Root());
  }
  const fs::path& Base() const { return base_; }
  fs::path Root() const { return base_ / "root"; }
  // Writes `text` as the cpu.max of the folder `dir` (relative to Base()), made if missing.
  void WriteCpuMax(const std::string& dir, const std::string& text) {
    // An empty `dir` leaves the path at the base itself, which puts the file above the root.
    fs::create_directories(base_ / dir);
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the code under test opens it. Binary mode keeps the line ends as given.
    std::ofstream(base_ / dir / "cpu.max", std::ios::binary) << text;
  }

 private:
  // `folder_` lives for the whole test and is what TearDown removes; `base_` moves to a new
  // subfolder with each NewTree.
  fs::path folder_, base_;
  int trees_ = 0;
};

struct Level {
  const char* dir;  // relative to the tree's base ("" is the folder above the root)
  const char* cpuMax;
};

// `start` is joined to the base with `/`, so it must be relative: an absolute path would replace
// the base. Its folder need not exist, as WriteCpuMax makes just the folders listed in `levels`.
struct QuotaCase {
  const char* name;
  unsigned cpus;
  const char* start;  // the process's cgroup, relative to the base
  std::vector<Level> levels;
  unsigned want;
};

TEST_F(FakeCgroupTree, TheSmallestQuotaOnThePathLowersTheWorkerCount) {
  // A level's limit is quota / period rounded up, and the result is the smallest of these and
  // `cpus`, but at least 1: 150000 / 100000 = 1.5 gives 2, and 250000 / 50000 gives 5. The quota
  // of 2^32 CPUs guards the width of the arithmetic: cut to 32 bits it would be 0 and end as one
  // worker instead of 8.
  const QuotaCase cases[] = {
      {"no cpu.max anywhere", 8, "root/a/b", {}, 8},
      {"max is no limit", 8, "root/a", {{"root/a", "max 100000\n"}}, 8},
      {"two CPUs", 8, "root/a", {{"root/a", "200000 100000\n"}}, 2},
      {"1.5 CPUs round up", 8, "root/a", {{"root/a", "150000 100000\n"}}, 2},
      {"just above one CPU rounds up", 8, "root/a", {{"root/a", "100001 100000\n"}}, 2},
      {"another period", 8, "root/a", {{"root/a", "250000 50000\n"}}, 5},
      {"no line end", 8, "root/a", {{"root/a", "300000 100000"}}, 3},
      {"a tiny quota is one worker", 8, "root/a", {{"root/a", "1000 100000\n"}}, 1},
      {"a quota of 0 is one worker", 8, "root/a", {{"root/a", "0 100000\n"}}, 1},
      {"a quota above the CPUs does not raise them", 4, "root/a",
       {{"root/a", "1600000 100000\n"}}, 4},
      {"a quota of 2^32 CPUs", 8, "root/a", {{"root/a", "4294967296 1\n"}}, 8},
      {"a quota at the uint64 limit", 8, "root/a", {{"root/a", "18446744073709551615 1\n"}}, 8},
      {"the smallest wins, deep down", 8, "root/a/b/c",
       {{"root/a", "400000 100000\n"}, {"root/a/b", "300000 100000\n"},
        {"root/a/b/c", "max 100000\n"}},
       3},
      {"the smallest wins, at the root", 8, "root/a/b",
       {{"root", "200000 100000\n"}, {"root/a", "600000 100000\n"},
        {"root/a/b", "500000 100000\n"}},
       2},
      {"a malformed level sets no limit, the others still do", 8, "root/a/b",
       {{"root/a", "300000 100000\n"}, {"root/a/b", "100000\n"}}, 3},
      {"a level below the process's cgroup is not read", 8, "root/a",
       {{"root/a/b", "100000 100000\n"}}, 8},
      {"the own cgroup missing: the levels that exist count", 8, "root/a/gone/deeper",
       {{"root/a", "200000 100000\n"}}, 2},
      {"nothing above the root is read", 8, "root/a", {{"", "100000 100000\n"}}, 8},
      {"a start outside the root reads the root only", 8, "elsewhere",
       {{"elsewhere", "100000 100000\n"}, {"root", "400000 100000\n"}}, 4},
      {"a start with a trailing separator", 8, "root/a/",
       {{"root/a", "200000 100000\n"}}, 2},
      {"no CPUs given is still one worker", 0, "root/a", {}, 1},
  };
  for (const QuotaCase& c : cases) {
    NewTree();
    for (const Level& level : c.levels) WriteCpuMax(level.dir, level.cpuMax);
    EXPECT_EQ(WorkerCount(c.cpus, Base() / c.start, Root()), c.want) << c.name;
  }
}

TEST_F(FakeCgroupTree, AnOddCpuMaxSetsNoLimit) {
  // The accepted form is a quota or "max", one space, a period and at most one line end. Most
  // texts here would give 2 CPUs if read leniently, so nullopt shows that they were refused.
  // 18446744073709551616 is 2^64, one more than a uint64 holds, and a period of 0 would be a
  // division by zero.
  const char* const texts[] = {
      "", "\n", "max", "200000", "200000 0\n", "-200000 100000\n", "+200000 100000\n",
      "200000 -100000\n", "200000  100000\n", " 200000 100000\n", "200000 100000 7\n",
      "200000 100000\n\n", "200000\t100000\n", "0x30d40 100000\n", "2e5 100000\n",
      "MAX 100000\n", "18446744073709551616 100000\n", "200000 18446744073709551616\n",
  };
  for (const char* text : texts) {
    NewTree();
    WriteCpuMax("root/a", text);
    // CgroupCpuLimit is called directly because WorkerCount would hide the difference between no
    // limit and a limit above the CPU count.
    EXPECT_EQ(CgroupCpuLimit(Root() / "a", Root()), std::nullopt) << '"' << text << '"';
  }
  // A cpu.max that opens but cannot be read.
  NewTree();
  // Linux lets a folder be opened for reading and fails at the read itself. This also holds for
  // root, whom a file without read permission would not stop.
  fs::create_directories(Root() / "a" / "cpu.max");
  EXPECT_EQ(CgroupCpuLimit(Root() / "a", Root()), std::nullopt) << "cpu.max a folder";
}

// The file system type is the first field after the lone "-", so the last line alone is a cgroup2
// mount; the cpu line belongs to a v1 hierarchy.
constexpr const char* kHybridMounts =
    "36 27 0:32 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "37 36 0:33 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
    "46 36 0:42 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
// The fields such as "shared:9 master:1" before the "-" are optional and vary in number, so the
// type cannot be found by counting fields from the start of the line.
constexpr const char* kHostMounts =
    "22 28 0:20 / /proc rw,nosuid shared:12 - proc proc rw\n"
    "25 21 0:23 / /sys/fs/cgroup rw,nosuid,nodev shared:9 master:1 - cgroup2 cgroup2 rw\n";

struct LocationCase {
  const char* name;
  const char* cgroup;
  const char* mountinfo;
  std::optional<CgroupLocation> want;
};

TEST(FindCgroupV2, ReadsTheProcessCgroupAndTheMountOfTheHierarchy) {
  // The fourth mountinfo field is the part of the hierarchy that the mount shows, the fifth where
  // it is mounted. Dir is the mount point plus the cgroup's path with that part taken off:
  // /docker/abc/sub less /docker/abc gives /sys/fs/cgroup/sub. The match goes by whole path
  // components, so /docker/abcd is not inside /docker/abc and Dir falls back to the mount point.
  // \040 and \134 are octal escapes for a space and a backslash.
  const LocationCase cases[] = {
      {"a host with optional mount fields", "0::/user.slice/session-1.scope\n", kHostMounts,
       CgroupLocation{"/sys/fs/cgroup/user.slice/session-1.scope", "/sys/fs/cgroup"}},
      {"v1 and v2 side by side", "4:memory:/x\n1:cpu:/\n0::/\n", kHybridMounts,
       CgroupLocation{"/sys/fs/cgroup/unified", "/sys/fs/cgroup/unified"}},
      {"a mount showing only the container's part", "0::/docker/abc/sub\n",
       "30 20 0:26 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n",
       CgroupLocation{"/sys/fs/cgroup/sub", "/sys/fs/cgroup"}},
      {"a cgroup beside the mount's part", "0::/docker/abcd\n",
       "30 20 0:26 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n",
       CgroupLocation{"/sys/fs/cgroup", "/sys/fs/cgroup"}},
      {"a cgroup outside the namespace", "0::/../../user.slice/x\n", kHostMounts,
       CgroupLocation{"/sys/fs/cgroup", "/sys/fs/cgroup"}},
      {"the first mount that holds the cgroup", "0::/x/y\n",
       "30 20 0:26 /docker/abc /a ro - cgroup2 cgroup2 rw\n"
       "31 20 0:26 / /b rw - cgroup2 cgroup2 rw\n",
       CgroupLocation{"/b/x/y", "/b"}},
      {"an escaped mount point", "0::/s\n",
       "31 20 0:26 / /mnt/cg\\040two\\134 rw - cgroup2 none rw\n",
       CgroupLocation{"/mnt/cg two\\/s", "/mnt/cg two\\"}},
      {"no line end at the end of either", "0::/a", "31 20 0:26 / /cg rw - cgroup2 none rw",
       CgroupLocation{"/cg/a", "/cg"}},
      {"cgroup v1 only", "4:memory:/x\n1:cpu:/\n",
       "37 36 0:33 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n", std::nullopt},
      {"no cgroup2 mount", "0::/a\n", "37 36 0:33 / /cgroup2 rw - tmpfs cgroup2 rw\n",
       std::nullopt},
      {"a type field before the separator is not the type", "0::/a\n",
       "37 36 0:33 / /x rw cgroup2 - tmpfs none rw\n", std::nullopt},
      {"a relative path", "0::a\n", kHostMounts, std::nullopt},
      {"nothing", "", "", std::nullopt},
  };
  for (const LocationCase& c : cases) {
    const std::optional<CgroupLocation> got = FindCgroupV2(c.cgroup, c.mountinfo);
    // This must be an ASSERT: after a mismatch, the lines below would dereference an empty
    // optional.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
    if (!got) continue;
    EXPECT_EQ(got->Dir, c.want->Dir) << c.name;
    EXPECT_EQ(got->Root, c.want->Root) << c.name;
  }
}

// Any number of CPUs: the set is sized to the kernel's mask as worker_count.cpp does.
class CpuMask {
 public:
  // The kernel answers EINVAL when the buffer is smaller than its own mask, so the size doubles
  // from 1024 up to 2^22 CPUs until the call succeeds. Another error ends the search at once.
  // After a failure `set_` is null, which Read() reports.
  CpuMask() {
    for (std::size_t cpus = 1024; cpus <= (std::size_t{1} << 22); cpus *= 2) {
      set_ = CPU_ALLOC(cpus);
      // The `_S` macros and the system calls take this size in bytes, not a number of CPUs.
      size_ = CPU_ALLOC_SIZE(cpus);
      CPU_ZERO_S(size_, set_);
      capacity_ = cpus;
      if (sched_getaffinity(0, size_, set_) == 0) return;
      // Saved first, since freeing the set may change errno.
      const int error = errno;
      CPU_FREE(set_);
      // Keeps the destructor from freeing the set a second time.
      set_ = nullptr;
      if (error != EINVAL) return;
    }
  }
  ~CpuMask() { CPU_FREE(set_); }
  // The set is owned through a raw pointer, so a copy would free it twice.
  CpuMask(const CpuMask&) = delete;
  CpuMask& operator=(const CpuMask&) = delete;

  // Must be true before Count, First, SetTo or Restore is used, as they work on `set_`.
  bool Read() const { return set_ != nullptr; }
  unsigned Count() const { return static_cast<unsigned>(CPU_COUNT_S(size_, set_)); }
  // The first `n` CPUs of this mask.
  std::vector<std::size_t> First(unsigned n) const {
    std::vector<std::size_t> cpus;
    // The allowed CPUs need not start at 0 or be adjacent: from a mask of 2, 5 and 7, First(2)
    // gives 2 and 5. A mask with fewer than `n` CPUs gives all it has.
    for (std::size_t cpu = 0; cpu < capacity_ && cpus.size() < n; ++cpu) {
      if (CPU_ISSET_S(cpu, size_, set_)) cpus.push_back(cpu);
    }
    return cpus;
  }
  bool SetTo(const std::vector<std::size_t>& cpus) const {
    // A separate set is filled, so that `set_` keeps the original mask for Restore.
    cpu_set_t* set = CPU_ALLOC(capacity_);
    CPU_ZERO_S(size_, set);
    for (const std::size_t cpu : cpus) CPU_SET_S(cpu, size_, set);
    // A pid of 0 means the calling thread, so threads already running keep their masks.
    const bool done = sched_setaffinity(0, size_, set) == 0;
    CPU_FREE(set);
    return done;
  }
  bool Restore() const { return sched_setaffinity(0, size_, set_) == 0; }

 private:
  cpu_set_t* set_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Narrows the test's thread to a few of its CPUs; the mask it had is restored however the
// test ends.
class NarrowedAffinity : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(original_.Read()) << "sched_getaffinity failed"; }
  void TearDown() override { EXPECT_TRUE(original_.Restore()) << "the mask was not restored"; }

  // Narrows to the first `n` CPUs of the original mask; skips where it has fewer.
  void NarrowTo(unsigned n) {
    if (original_.Count() < n) GTEST_SKIP() << "only " << original_.Count() << " CPU(s)";
    ASSERT_TRUE(original_.SetTo(original_.First(n))) << "sched_setaffinity failed";
  }

  // Read when the fixture is constructed, before a test body can narrow the mask.
  CpuMask original_;
};

// What the process's own cgroup allows, read as DefaultWorkerCount reads it.
std::optional<unsigned> OwnCgroupLimit() {
  auto read = [](const char* path) {
    std::ifstream in(path);
    // Reads up to the end of the stream, since files in /proc report a size of 0.
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::optional<CgroupLocation> location =
      FindCgroupV2(read("/proc/self/cgroup"), read("/proc/self/mountinfo"));
  return location ? CgroupCpuLimit(location->Dir, location->Root) : std::nullopt;
}

TEST_F(NarrowedAffinity, OneCpuIsOneWorker) {
  NarrowTo(1);
  // GTEST_SKIP and ASSERT_TRUE return from NarrowTo alone, so the test has to leave by itself.
  if (HasFatalFailure() || IsSkipped()) return;
  EXPECT_EQ(AffinityCpuCount(), 1u);
  // The machine's quota needs no thought here: it cannot push the count below one worker.
  EXPECT_EQ(DefaultWorkerCount(), 1u);
}

TEST_F(NarrowedAffinity, TwoCpusAreTwoWorkersUnlessTheQuotaIsLower) {
  NarrowTo(2);
  if (HasFatalFailure() || IsSkipped()) return;
  EXPECT_EQ(AffinityCpuCount(), 2u);
  // Without a limit, value_or makes the minimum neutral: no quota gives min(2, 2) = 2, a quota of
  // one CPU gives 1.
  EXPECT_EQ(DefaultWorkerCount(), std::min(2u, OwnCgroupLimit().value_or(2u)));
}

TEST_F(NarrowedAffinity, TheWholeMaskCountsEveryCpuInIt) {
  // Nothing is narrowed here, so the count is compared with the full mask that the fixture read
  // for itself.
  EXPECT_EQ(AffinityCpuCount(), original_.Count());
  const unsigned workers = DefaultWorkerCount();
  EXPECT_GE(workers, 1u);
  EXPECT_EQ(workers, std::min(original_.Count(), OwnCgroupLimit().value_or(original_.Count())));
}

}  // namespace
}  // namespace mandel
