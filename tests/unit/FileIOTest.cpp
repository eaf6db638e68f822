#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "base/FileIO.h"
#include "graphics/DataFileReader.h"
#include "interaction/OutputFiles.h"
#include "interaction/TextFile.h"
#include "platform/script/ScriptedUser.h"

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

// A file-size limit for this process while it lives; a write past it fails
// with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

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

  // Writing runs inside window handlers and never throws there: the error
  // is told at once, and the next answer the program asks for ends it with
  // status 2 (here the file-size limit).
  auto user = ScriptedUser::fromText("ok\nok\n");
  user->openTranscript(Path("t.txt"));
  InteractionInfo ok;
  ok.kind = Interaction::StatusOK;
  auto a = user->answerFor(ok);
  ASSERT_TRUE(a);
  {
    FileSizeLimit limit(10);
    EXPECT_NO_THROW(user->record(ok, *a));
  }
  // It was told at once, and the exit status will say it.
  EXPECT_TRUE(OutputFailed());
  ClearFailedOutput();
  try {
    user->answerFor(ok);
    ADD_FAILURE() << "the next wait went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 2);
  }
}

TEST_F(FileIOTest, AMoveAcrossFileSystemsCopiesAndKeepsTheOriginalUntilTheCopyIsWhole) {
  const std::string big = std::string(200000, 'x') + "\r\n";
  const std::string from = Write("$CON1", big);
  struct stat here, shm;
  if (::stat(dir_.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
      here.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second writable file system";
  const std::string to = "/dev/shm/tarven-move-" + std::to_string(::getpid());
  std::ofstream(to) << "old";
  {
    // The copy fails part-way: the original stays whole, and so does the
    // file the copy was to replace.
    FileSizeLimit limit(100000);
    ExpectIOError([&] { MoveFile(from, to); }, {"\"" + to + "\"", "File too large"},
                  "a copy cut short");
  }
  EXPECT_EQ(Read(from), big);
  EXPECT_EQ(Read(to), "old");
  MoveFile(from, to);
  EXPECT_EQ(Read(to), big);
  EXPECT_FALSE(fs::exists(from));
  fs::remove(to);
  for (const auto& e : fs::directory_iterator("/dev/shm"))
    EXPECT_EQ(e.path().filename().string().find("tarven-move-" + std::to_string(::getpid()) +
                                                ".predprey"),
              std::string::npos)
        << "a copy left beside: " << e.path();
}

// One rule for every file the user names: a regular file or nothing. What is
// planted under the name (a link, a FIFO, a device, a folder), one of the
// program's own files and a file the program is writing already are refused
// and left exactly as they were, by every way of writing a user's file; a
// regular file is replaced whole, and a second name it has keeps its text.
TEST_F(FileIOTest, AUsersFileIsARegularFileOrNothing) {
  const std::string victim = Write("victim", "precious\n");
  OutputFile open;
  open.Open(Path("open.txt"), OutputFile::Mode::Create, FileOwner::User);
  SetProgramFiles({Path("$CON2"), Path("$CON.lock")});
  struct Target {
    const char* what;
    std::function<std::string()> make;  // the path
    const char* says;
  };
  // clang-format off
  const Target targets[] = {
      {"a symbolic link", [&] { fs::create_symlink(victim, Path("t")); return Path("t"); },
       "it is a symbolic link"},
      {"a FIFO", [&] { EXPECT_EQ(mkfifo(Path("t").c_str(), 0600), 0); return Path("t"); },
       "it is a FIFO"},
      {"a device", [] { return std::string("/dev/null"); }, "it is a character device"},
      {"a folder", [&] { fs::create_directory(Path("t")); return Path("t"); }, "it is a folder"},
      {"a folder's name with a slash", [&] { return dir_.string() + "/"; }, "it is a folder"},
      {"the trace, not there yet", [&] { return Path("$CON2"); }, "the program's own files"},
      {"the lock, by another way", [&] { std::ofstream(Path("$CON.lock")) << "1\n";
         fs::create_directory(Path("sub")); return Path("sub/../$CON.lock"); },
       "the program's own files"},
      {"a file the program is writing", [&] { return Path("open.txt"); }, "writing it already"},
  };
  // clang-format on
  struct Way {
    const char* what;
    std::function<void(const std::string&)> write;
  };
  const std::string moved = Write("moved", "moved text\n");
  const Way ways[] = {
      {"created",
       [](const std::string& p) {
         OutputFile f;
         f.Open(p, OutputFile::Mode::Create, FileOwner::User);
       }},
      {"replaced",
       [](const std::string& p) {
         OutputFile f;
         f.Open(p, OutputFile::Mode::Replace, FileOwner::User);
         f.Write("new\n");
         f.Close();
       }},
      {"a console's copy",
       [](const std::string& p) {
         std::string error;
         if (!WriteConsoleCopy(p, {"line"}, &error)) throw IOError(p, error);
       }},
      {"a moved output file", [&](const std::string& p) { MoveFile(moved, p); }},
  };
  for (const auto& t : targets) {
    for (const auto& w : ways) {
      SCOPED_TRACE(std::string(t.what) + ", " + w.what);
      const std::string path = t.make();
      struct stat before {};
      const bool existed = ::lstat(path.c_str(), &before) == 0;
      ExpectIOError([&] { w.write(path); }, {"\"" + path + "\"", t.says}, w.what);
      struct stat after {};
      EXPECT_EQ(::lstat(path.c_str(), &after) == 0, existed);
      if (existed) {
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
      }
      EXPECT_EQ(Read(victim), "precious\n");
      EXPECT_EQ(Read(moved), "moved text\n");
      std::error_code ec;
      fs::remove(Path("t"), ec);
    }
  }
  // A regular file is replaced whole; its second name keeps the old text,
  // and nothing is left beside it.
  for (const auto& w : ways) {
    SCOPED_TRACE(w.what);
    const std::string target = Write("target", "old text\n");
    fs::create_hard_link(target, Path("second-name"));
    Write("moved", "moved text\n");
    w.write(target);
    EXPECT_NE(Read(target), "old text\n");
    EXPECT_EQ(Read(Path("second-name")), "old text\n");
    fs::remove(Path("second-name"));
  }
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(".predprey-"), std::string::npos)
        << "left beside: " << e.path();
  SetProgramFiles({});
  open.Close();
}

}  // namespace
