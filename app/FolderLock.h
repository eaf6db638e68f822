#pragma once
// One program per folder. The output files "$CON1" and "$CON2" live in the
// working folder, and a program deletes them as it starts: a second program
// started in the same folder would destroy the files of the one running
// there. So every run takes an advisory lock on the lock file "$CON.lock" in
// the working folder before it touches any file, and holds it for its whole
// life. The lock belongs to the open file, so the system drops it whenever
// the process ends, however it ends: a program that was killed leaves no
// stale lock behind, at worst the unlocked file, which the next program
// simply locks. The file holds the owner's process id for the message of
// the program that is refused.

#include <string>

namespace tarven {

inline constexpr const char* OutputFolderLockName = "$CON.lock";

class FolderLock {
 public:
  enum class State {
    Held,         // this program owns the folder
    Busy,         // another running program owns it: OwnerPid()
    Unsupported,  // the file system has no locks: the folder cannot be guarded
    Failed,       // the lock file could not be made: Reason()
  };

  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Tries once to take the lock on `path` (relative to the working folder);
  // never waits for another program.
  State Acquire(const std::string& path = OutputFolderLockName);
  // Removes the lock file and drops the lock; nothing when not held.
  void Release() noexcept;

  bool Held() const { return fd_ >= 0; }
  // The owner's process id after Busy; 0 when it could not be read.
  long OwnerPid() const { return ownerPid_; }
  // The system's words after Failed or Unsupported.
  const std::string& Reason() const { return reason_; }

 private:
  int fd_ = -1;
  std::string path_;
  long ownerPid_ = 0;
  std::string reason_;
};

// The one line a refused program writes, naming the owner.
std::string FolderBusyMessage(long ownerPid);

}  // namespace tarven
