#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "windows/FolderLock.h"

using namespace tarven;
namespace fs = std::filesystem;

namespace {

class FolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("tarven-lock-" + std::to_string(rd()));
    fs::create_directories(dir_);
    path_ = (dir_ / OutputFolderLockName).string();
  }
  void TearDown() override {
    std::error_code ec;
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

const std::string ownPid = std::to_string(getpid());

TEST_F(FolderLockTest, OneOwnerAtATimeNamedByItsProcessId) {
  FolderLock first;
  ASSERT_EQ(first.Acquire(path_), FolderLock::State::Held) << first.Reason();
  EXPECT_EQ(Read(path_), ownPid + "\n");

  // Another open of the file is another owner, even in this process.
  FolderLock second;
  EXPECT_EQ(second.Acquire(path_), FolderLock::State::Busy);
  EXPECT_EQ(second.OwnerPid(), getpid());
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(Read(path_), ownPid + "\n") << "the refused one changed the file";

  first.Release();
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_EQ(second.Acquire(path_), FolderLock::State::Held);
}

TEST_F(FolderLockTest, AFileLeftUnlockedIsTakenOver) {
  // What a killed program leaves: the file with its id, and no lock.
  std::ofstream(path_) << "99999999\n";
  FolderLock lock;
  ASSERT_EQ(lock.Acquire(path_), FolderLock::State::Held);
  EXPECT_EQ(Read(path_), ownPid + "\n");
}

TEST_F(FolderLockTest, AnOwnerThatHasNotWrittenItsIdYetIsStillAnOwner) {
  const int fd = open(path_.c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  FolderLock lock;
  EXPECT_EQ(lock.Acquire(path_), FolderLock::State::Busy);
  EXPECT_EQ(lock.OwnerPid(), 0);
  EXPECT_EQ(FolderBusyMessage(0),
            "another predprey is running in this folder and owns its output files $CON1 and "
            "$CON2; start this one in another folder");
  close(fd);
}

TEST_F(FolderLockTest, ALinkInThePlaceOfTheLockFileIsNotFollowed) {
  const fs::path target = dir_ / "precious.txt";
  std::ofstream(target) << "keep me";
  fs::create_symlink(target, path_);
  FolderLock lock;
  EXPECT_EQ(lock.Acquire(path_), FolderLock::State::Failed);
  EXPECT_FALSE(lock.Reason().empty());
  EXPECT_EQ(Read(target), "keep me");
}

TEST_F(FolderLockTest, AFolderThatCannotHoldTheFileFails) {
  FolderLock lock;
  EXPECT_EQ(lock.Acquire((dir_ / "missing" / OutputFolderLockName).string()),
            FolderLock::State::Failed);
  EXPECT_EQ(lock.Reason(), "No such file or directory");
}

}  // namespace
