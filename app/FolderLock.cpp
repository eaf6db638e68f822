#include "app/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace tarven {

namespace {

// The owner writes its id right after it took the lock; a program refused
// in that instant finds the file still empty and reads again shortly.
long readOwnerPid(int fd) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    char buf[32];
    const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
    if (n > 0) {
      long pid = 0;
      auto r = std::from_chars(buf, buf + n, pid);
      if (r.ec == std::errc() && pid > 0 && r.ptr < buf + n && *r.ptr == '\n') return pid;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

std::string refusedKind(mode_t mode) {
  const char* kind = S_ISLNK(mode)    ? "a symbolic link"
                     : S_ISDIR(mode)  ? "a folder"
                     : S_ISFIFO(mode) ? "a FIFO"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "a special file";
  return std::string("it is ") + kind + ", not a regular file; it is left as it is";
}

bool lockingUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

}  // namespace

FolderLock::State FolderLock::Acquire(const std::string& path) {
  Release();
  ownerPid_ = 0;
  reason_.clear();
  // A program that ends unlinks the file while it still holds the lock, and
  // one that starts may have opened the old file just before: having locked
  // a file that is no longer the one under the name, it tries again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Whatever is planted under the name and is not a regular file (a
    // symbolic link, a FIFO, a device, a folder) is refused before it is
    // opened, since opening some devices already does something, and it is
    // left where it is.
    struct stat planted {};
    if (lstat(path.c_str(), &planted) == 0 && !S_ISREG(planted.st_mode)) {
      reason_ = refusedKind(planted.st_mode);
      return State::Failed;
    }
    // No symbolic link is followed and nothing waits: the name may have
    // changed since the look.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
      const int error = errno;
      reason_ = error == ELOOP ? refusedKind(S_IFLNK) : std::strerror(error);
      return State::Failed;
    }
    // The program's own file, like $CON1 and $CON2: a regular file with no
    // other name (a planted hard link would have the process id written
    // into the file it names), owned by the user who runs the program.
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink != 1 ||
        opened.st_uid != geteuid()) {
      const int error = errno;
      reason_ = !S_ISREG(opened.st_mode) ? refusedKind(opened.st_mode)
                : opened.st_nlink > 1    ? "it has other names (hard links); it is left as it is"
                : opened.st_uid != geteuid() ? "it belongs to another user; it is left as it is"
                                             : std::strerror(error);
      close(fd);
      return State::Failed;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      if (error == EWOULDBLOCK) {
        ownerPid_ = readOwnerPid(fd);
        close(fd);
        return State::Busy;
      }
      close(fd);
      reason_ = std::strerror(error);
      return lockingUnsupported(error) ? State::Unsupported : State::Failed;
    }
    struct stat held {
    }, named{};
    if (fstat(fd, &held) != 0 || lstat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
      close(fd);
      continue;
    }
    char id[24];
    char* end = std::to_chars(id, id + sizeof id - 1, static_cast<long>(getpid())).ptr;
    *end++ = '\n';
    const auto length = static_cast<std::size_t>(end - id);
    ssize_t written = -1;
    errno = 0;
    if (ftruncate(fd, 0) == 0) written = pwrite(fd, id, length, 0);
    if (written != static_cast<ssize_t>(length)) {
      // A write cut short sets no error: it met the file-size limit or a
      // full disk (the next write would say which).
      reason_ = written >= 0 ? "cannot write the process id: only " + std::to_string(written) +
                                   " of " + std::to_string(length) +
                                   " bytes fit (the file-size limit, or a full disk)"
                             : std::string("cannot write the process id: ") + std::strerror(errno);
      unlink(path.c_str());
      close(fd);
      return State::Failed;
    }
    fd_ = fd;
    path_ = path;
    return State::Held;
  }
  reason_ = "the lock file keeps being replaced";
  return State::Failed;
}

void FolderLock::Release() noexcept {
  if (fd_ < 0) return;
  // Unlinked before the lock is dropped, so that no program can lock this
  // file and believe it owns the folder.
  unlink(path_.c_str());
  close(fd_);
  fd_ = -1;
}

std::string FolderBusyMessage(long ownerPid) {
  const std::string who = ownerPid > 0
                              ? "another predprey (process " + std::to_string(ownerPid) + ")"
                              : "another predprey";
  return who +
         " is running in this folder and owns its output files $CON1 and $CON2; "
         "start this one in another folder";
}

}  // namespace tarven
