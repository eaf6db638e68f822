#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "base/FileIO.h"
#include "graphics/DataFileReader.h"
#include "platform/ScriptedUser.h"
#include "windows/OutputFiles.h"
#include "windows/TextFile.h"

using namespace tarven;

namespace {

namespace fs = std::filesystem;

class FileIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("tarven-fileio-" + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

// The tests that write to /dev/full need the device itself: opened for
// writing, a missing one would be created as a plain file in its place.
bool DevFullIsTheDevice() {
  struct stat st;
  return ::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode);
}

// Runs `op`, which must throw an IOError whose text holds every piece.
void ExpectIOError(const std::function<void()>& op, std::initializer_list<std::string> pieces,
                   const std::string& what) {
  try {
    op();
    ADD_FAILURE() << what << ": no error";
  } catch (const IOError& e) {
    for (const auto& p : pieces)
      EXPECT_NE(std::string(e.what()).find(p), std::string::npos) << what << ": " << e.what();
  }
}

TEST_F(FileIOTest, TheProgramsOwnFilesRefuseWhatIsPlantedInTheirPlace) {
  const std::string victim = Write("victim", "precious\n");
  struct Plant {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* says;
    bool refusedForReading;  // reading a second name of a file harms nothing
  };
  // clang-format off
  const Plant plants[] = {
      {"a link to another file", [&](const std::string& p) { fs::create_symlink(victim, p); },
       "symbolic link", true},
      {"a second name of another file", [&](const std::string& p) { fs::create_hard_link(victim, p); },
       "hard links", false},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "FIFO",
       true},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, "", true},
  };
  // clang-format on
  struct Op {
    const char* what;
    std::function<void(const std::string&)> run;
    bool reads;
  };
  TextFile file;
  // clang-format off
  const Op ops[] = {
      {"created", [&](const std::string& p) { file.Assign(p); file.Rewrite(); }, false},
      {"appended to", [&](const std::string& p) { file.Assign(p); file.Append(); }, false},
      {"read for its console", [](const std::string& p) { ReadTextLines(p); }, true},
  };
  // clang-format on
  for (const auto& plant : plants) {
    for (const auto& op : ops) {
      if (op.reads && !plant.refusedForReading) continue;
      const std::string path = Path("$CON2");
      fs::remove_all(path);
      plant.make(path);
      // None of these may wait for a writer or a reader of the FIFO.
      ExpectIOError([&] { op.run(path); }, {"\"" + path + "\"", plant.says},
                    std::string(plant.what) + " " + op.what);
      EXPECT_FALSE(file.IsOpen());
    }
  }
  EXPECT_EQ(Read(victim), "precious\n");
}

TEST_F(FileIOTest, TheDataFileReaderOpensOnlyRegularFiles) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(Path("folder"));
  const struct {
    std::string path;
    const char* is;
  } cases[] = {
      {fifo, "is a FIFO"},
      {"/dev/zero", "is a character device"},
      {Path("folder"), "is a folder"},
  };
  for (const auto& c : cases) {
    DataFileReader reader;
    EXPECT_FALSE(reader.Open(c.path)) << c.path;
    EXPECT_EQ(reader.Error().fault, DataFileFault::NotRegularFile) << c.path;
    EXPECT_EQ(reader.Error().Message(),
              "The data file \"" + c.path + "\" " + c.is + ", not a regular file of numbers");
  }
  DataFileReader reader;
  EXPECT_FALSE(reader.Open(Path("missing")));
  EXPECT_EQ(reader.Error().fault, DataFileFault::CannotOpen);
}

TEST_F(FileIOTest, ADataFileReplacedAfterItWasOpenedIsStillTheFileRead) {
  const std::string data = Write("data.txt", "A\nB\n#\n1 2\n3 4\n5 6\n");
  DataFileReader reader;
  ASSERT_TRUE(reader.Open(data));
  // A FIFO takes the name; reading goes on in the file that was checked.
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::rename(Path("fifo"), data);
  ASSERT_TRUE(reader.Scan());
  EXPECT_EQ(reader.DataRows, 2);
  EXPECT_EQ(reader.FileMax[2], 6.0);
}

TEST_F(FileIOTest, ScriptsAndTranscriptsThatCannotBeUsedAreInputOutputErrors) {
  fs::create_directory(Path("folder"));
  ExpectIOError([&] { ScriptedUser::fromFile(Path("missing")); },
                {"\"" + Path("missing") + "\"", "No such file"}, "a missing script");
  ExpectIOError([&] { ScriptedUser::fromFile(Path("folder")); },
                {"\"" + Path("folder") + "\"", "Is a directory"}, "a folder as a script");
  ExpectIOError([&] { ScriptedUser().openTranscript(Path("no/such/t.txt")); },
                {"\"" + Path("no/such/t.txt") + "\"", "cannot create"}, "a transcript nowhere");

  // Writing runs inside window handlers and never throws there; the next
  // answer the program asks for carries the error.
  if (!DevFullIsTheDevice()) GTEST_SKIP() << "/dev/full is not the device";
  auto user = ScriptedUser::fromText("ok\nok\n");
  user->openTranscript("/dev/full");
  InteractionInfo ok;
  ok.kind = Interaction::StatusOK;
  auto a = user->answerFor(ok);
  ASSERT_TRUE(a);
  EXPECT_NO_THROW(user->record(ok, *a));
  ExpectIOError([&] { user->answerFor(ok); }, {"\"/dev/full\"", "No space left"},
                "a transcript on a full disk");
}

TEST_F(FileIOTest, AMoveAcrossFileSystemsCopiesAndKeepsTheOriginalUntilTheCopyIsWhole) {
  if (!DevFullIsTheDevice()) GTEST_SKIP() << "/dev/full is not the device";
  const std::string big = std::string(200000, 'x') + "\r\n";
  const std::string from = Write("$CON1", big);
  // /dev is another file system: the rename fails with EXDEV, the copy
  // fails on the full device, and the original stays whole.
  ExpectIOError([&] { MoveFile(from, "/dev/full"); }, {"\"/dev/full\"", "No space left"},
                "a copy to a full disk");
  EXPECT_EQ(Read(from), big);
  EXPECT_TRUE(DevFullIsTheDevice());

  struct stat here, shm;
  if (::stat(dir_.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
      here.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second writable file system";
  const std::string to = "/dev/shm/tarven-move-" + std::to_string(::getpid());
  MoveFile(from, to);
  EXPECT_EQ(Read(to), big);
  EXPECT_FALSE(fs::exists(from));
  fs::remove(to);
}

}  // namespace
