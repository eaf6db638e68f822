/*
 * Checks FolderLock, which claims an output folder by holding an exclusive lock on a file named
 * OutputFolderLockName inside it. Acquire returns Held, Busy or Failed. The holder writes its
 * process id and a newline into the file, and Release deletes the file. Each test gets a fresh
 * folder under the system temp directory, removed afterwards. The cases cover a second claimant in
 * the same process, a stale file with no lock, a locked file with no id yet, entries planted in
 * the file's place, and a folder that does not exist.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "app/FolderLock.h"

using namespace tarven;
namespace fs = std::filesystem;

namespace {

class FolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // The random suffix gives each test its own folder, so a lock or planted entry from one case
    // never meets another.
    dir_ = fs::temp_directory_path() / ("tarven-lock-" + std::to_string(rd()));
    fs::create_directories(dir_);
    path_ = (dir_ / OutputFolderLockName).string();
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }
  std::string Read(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
  std::string path_;
};

// Each holder in this test process writes this number followed by a newline.
const std::string ownPid = std::to_string(getpid());

TEST_F(FolderLockTest, OneOwnerAtATimeNamedByItsProcessId) {
  FolderLock first;
  ASSERT_EQ(first.Acquire(path_), FolderLock::State::Held) << first.Reason();
  EXPECT_EQ(Read(path_), ownPid + "\n");

  // Another open of the file is another owner, even in this process.
  FolderLock second;
  // flock locks belong to the open file description, not the process, so a second FolderLock in
  // the same process is refused.
  EXPECT_EQ(second.Acquire(path_), FolderLock::State::Busy);
  EXPECT_EQ(second.OwnerPid(), getpid());
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(Read(path_), ownPid + "\n") << "the refused one changed the file";

  first.Release();
  // Release removes the file, so the refused lock's next Acquire creates it afresh.
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_EQ(second.Acquire(path_), FolderLock::State::Held);
}

TEST_F(FolderLockTest, AFileLeftUnlockedIsTakenOver) {
  // What a killed program leaves: the file with its id, and no lock.
  std::ofstream(path_) << "99999999\n";
  FolderLock lock;
  // Text with no lock behind it is not an owner: the stale id is replaced by this process's id,
  // not appended to.
  ASSERT_EQ(lock.Acquire(path_), FolderLock::State::Held);
  EXPECT_EQ(Read(path_), ownPid + "\n");
}

TEST_F(FolderLockTest, AnOwnerThatHasNotWrittenItsIdYetIsStillAnOwner) {
  const int fd = open(path_.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // The lock is held on an empty file, as a holder would be between locking and writing its id, so
  // OwnerPid reads 0.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  FolderLock lock;
  EXPECT_EQ(lock.Acquire(path_), FolderLock::State::Busy);
  EXPECT_EQ(lock.OwnerPid(), 0);
  EXPECT_EQ(FolderBusyMessage(0),
            "another predprey is running in this folder and owns its output files $CON1 and "
            "$CON2; start this one in another folder");
  close(fd);
}

// Whatever is planted under the lock file's name and is not a regular file
// of the program's own (a link of either kind, a FIFO, a device, a folder)
// is refused, named, and left exactly as it was; the file a hard link names
// keeps its text.
TEST_F(FolderLockTest, AnythingPlantedInThePlaceOfTheLockFileIsRefusedAndLeftAlone) {
  const fs::path target = dir_ / "precious.txt";
  const struct {
    const char* what;
    std::function<void()> plant;
    const char* reason;
  } cases[] = {
      {"a symbolic link", [&] { fs::create_symlink(target, path_); }, "it is a symbolic link"},
      {"a hard link", [&] { fs::create_hard_link(target, path_); }, "other names (hard links)"},
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0); }, "it is a FIFO"},
      {"a character device", [&] { fs::create_symlink("/dev/null", path_); },
       "it is a symbolic link"},
      {"a folder", [&] { fs::create_directory(path_); }, "it is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The target is rewritten before each plant, because the hard-link case shares its inode, and
    // the lstat inode and mode checks prove the entry was neither replaced nor removed.
    std::ofstream(target) << "keep me";
    c.plant();
    struct stat before {};
    ASSERT_EQ(lstat(path_.c_str(), &before), 0);
    FolderLock lock;
    EXPECT_EQ(lock.Acquire(path_), FolderLock::State::Failed);
    EXPECT_NE(lock.Reason().find(c.reason), std::string::npos) << lock.Reason();
    EXPECT_NE(lock.Reason().find("left as it is"), std::string::npos) << lock.Reason();
    struct stat after {};
    ASSERT_EQ(lstat(path_.c_str(), &after), 0) << "removed";
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(Read(target), "keep me");
    std::error_code ec;
    // Clears the planted entry so the next case can plant under the same name.
    fs::remove(path_, ec);
  }
}

TEST_F(FolderLockTest, AFolderThatCannotHoldTheFileFails) {
  FolderLock lock;
  EXPECT_EQ(lock.Acquire((dir_ / "missing" / OutputFolderLockName).string()),
            FolderLock::State::Failed);
  // With the folder missing, the reason is the bare system error text.
  EXPECT_EQ(lock.Reason(), "No such file or directory");
}

}  // namespace
