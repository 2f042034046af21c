// SPDX-License-Identifier: GPL-3.0-or-later
#include "safe_write.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>
#include <semaphore>
#include <stdexcept>

namespace {

// A temporary file being written, where the signal handler can find it: its name is
// complete before `armed` is set and not touched again until `armed` is cleared; `child`
// is a program writing it (WritingChild), 0 for none.
struct OpenWrite {
  std::atomic<bool> taken{false};
  std::atomic<bool> armed{false};
  std::atomic<pid_t> child{0};
  char path[PATH_MAX];
};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads these flags");
static_assert(std::atomic<pid_t>::is_always_lock_free, "the signal handler reads the child");

OpenWrite gWrites[kMaxOpenWrites];
std::counting_semaphore<kMaxOpenWrites> gFreeWrites(kMaxOpenWrites);
// The write whose `write` runs on this thread, where a WritingChild is made.
thread_local OpenWrite* tWriting = nullptr;

// Passes the signal on to every program writing a temporary file, removes every temporary
// file and lets the signal end the process as it would have: the handler was installed
// with SA_RESETHAND, so the default action is back, and the signal raised here stays
// blocked until the handler returns. Only async-signal-safe calls.
extern "C" void RemoveAndEnd(int signal) {
  for (OpenWrite& w : gWrites) {
    const pid_t child = w.child.load(std::memory_order_acquire);
    if (child > 0) kill(child, signal);
    if (w.armed.load(std::memory_order_acquire)) unlink(w.path);
  }
  raise(signal);
}

void InstallHandlers() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    // A signal the process was started to ignore (nohup, a background job) stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}


// ".NAME.XXXXXXXX.tmp" beside `path`, with eight random hex digits. NAME is cut where the
// whole would pass the longest name a folder takes (the random digits keep it apart from
// other writes), between two characters of its UTF-8 so that the name stays readable.
std::string TemporaryName(const std::string& path) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  constexpr std::size_t kNameRoom = NAME_MAX - 14;  // less ".", ".XXXXXXXX" and ".tmp"
  if (name.size() > kNameRoom) {
    std::size_t cut = kNameRoom;
    // UTF-8's continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random() & 0xFFFFFFFF));
  return folder + "." + name + suffix + ".tmp";
}

}  // namespace

// One of the slots, held for the duration of a write.
class SafeWriteSlot {
 public:
  SafeWriteSlot() {
    gFreeWrites.acquire();
    for (OpenWrite& w : gWrites) {
      if (!w.taken.exchange(true)) {
        write_ = &w;
        return;
      }
    }
  }
  ~SafeWriteSlot() {
    write_->armed.store(false, std::memory_order_release);
    write_->taken.store(false);
    gFreeWrites.release();
  }
  SafeWriteSlot(const SafeWriteSlot&) = delete;
  SafeWriteSlot& operator=(const SafeWriteSlot&) = delete;
  OpenWrite& operator*() { return *write_; }

 private:
  OpenWrite* write_ = nullptr;
};

SafeFile::SafeFile(const std::string& path) : path_(path) {
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);

  slot_ = std::make_unique<SafeWriteSlot>();
  OpenWrite& w = **slot_;
  int fd = -1;
  // O_EXCL: a name that another writer happens to hold is never shared; draw another.
  for (int attempt = 0; fd < 0; ++attempt) {
    temporary_ = TemporaryName(path);
    if (temporary_.size() >= sizeof w.path) FailToWrite(path, ENAMETOOLONG);
    std::memcpy(w.path, temporary_.c_str(), temporary_.size() + 1);
    // Armed before the file exists, so that a signal just after the open still finds it.
    // Should the random name be another writer's at that instant (EEXIST), a signal now
    // would remove that writer's file, whose rename then fails: still no half file under
    // any target's name.
    w.armed.store(true, std::memory_order_release);
    fd = open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) break;
    const int error = errno;
    w.armed.store(false, std::memory_order_release);
    if (error != EEXIST || attempt == 100) FailToWrite(path, error);
  }
  file_ = fdopen(fd, "w+b");
  if (file_ == nullptr) {
    const int error = errno;
    close(fd);
    unlink(temporary_.c_str());
    FailToWrite(path, error);
  }
  // Pictures are written in pieces of a few kilobytes to megabytes: stdio's default
  // buffer of a page would make a system call of every few of them.
  // (glibc takes a size only with a buffer.)
  buffer_ = std::make_unique<char[]>(kBufferBytes);
  std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
}

SafeFile::~SafeFile() {
  if (file_ != nullptr) {
    std::fclose(file_);
    unlink(temporary_.c_str());
  }
}

int SafeFile::Descriptor() const { return fileno(file_); }

void SafeFile::Fail(int error) const { FailToWrite(path_, error); }

void SafeFile::Commit(int error) {
  // A full disk may show only when the last buffer is flushed, or when it is synced.
  if (error == 0 && (std::fflush(file_) != 0 || fsync(fileno(file_)) != 0)) error = errno;
  if (std::fclose(file_) != 0 && error == 0) error = errno;
  file_ = nullptr;
  if (error == 0 && std::rename(temporary_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary_.c_str());
    Fail(error);
  }
}

void WriteFileSafely(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  SafeFile file(path);
  bool written = false;
  errno = 0;
  tWriting = &**file.slot_;
  try {
    written = write(file.File());
  } catch (...) {
    tWriting = nullptr;
    throw;
  }
  tWriting = nullptr;
  file.Commit(written ? 0 : (errno != 0 ? errno : EIO));
}

void FailToWrite(const std::string& path, int error) {
  throw PictureFileError(path + ": cannot write: " + std::strerror(error));
}

WritingChild::WritingChild(pid_t child) {
  if (tWriting == nullptr) throw std::logic_error("a WritingChild outside of a safe write");
  child_ = &tWriting->child;
  child_->store(child, std::memory_order_release);
}

WritingChild::~WritingChild() { child_->store(0, std::memory_order_release); }
