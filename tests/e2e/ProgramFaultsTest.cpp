// Every way out of the program keeps every row: full disks, file-size limits,
// signals, a closed error stream, data files that never end, and links
// planted in place of the program's own files.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "e2e/ProgramRun.h"

using namespace tarven::e2e;

namespace {

namespace fs = std::filesystem;

// A thousand replications: long enough to be stopped mid-run.
const std::string LongRun = "menu 3\ninput 1000\nno\nok\nok\nok\nmenu 1\n";

// Whole rows: the file ends with a line break, and every line after the
// header holds exactly three numbers. Returns the number of rows.
int ExpectWholeRows(const std::string& record, const std::string& what) {
  if (record.empty()) return 0;
  EXPECT_EQ(record.back(), '\n') << what << ": the last row is torn";
  std::istringstream in(record);
  std::string line;
  bool data = false;
  int rows = 0;
  while (std::getline(in, line)) {
    if (!data) {
      data = line.rfind("#", 0) == 0;
      continue;
    }
    const char* p = line.c_str();
    for (int k = 0; k < 3; ++k) {
      char* end = nullptr;
      std::strtod(p, &end);
      EXPECT_NE(end, p) << what << ": row " << rows + 1 << ": \"" << line << "\"";
      if (end == p) return rows;
      p = end;
    }
    EXPECT_EQ(*p, '\0') << what << ": row " << rows + 1 << ": \"" << line << "\"";
    ++rows;
  }
  return rows;
}

// Opened for writing, a missing /dev/full would be created as a plain file in
// its place: the cases that need it run only when it is the device.
bool DevFullIsTheDevice() {
  struct stat st;
  return ::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode);
}

bool WaitForSize(const fs::path& file, std::uintmax_t size, int seconds = 60) {
  for (int i = 0; i < seconds * 200; ++i) {
    std::error_code ec;
    if (fs::file_size(file, ec) > size && !ec) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

TEST(ProgramFaults, AnOutputFileThatCannotBeWrittenIsAnInputOutputErrorNamingIt) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string script;       // written to script.txt when not empty
    long fileSizeLimit;       // bytes; 0: none
    std::string says;         // in stderr
    std::string wholeRecord;  // a --record file to check row by row
    std::string wholeText;    // a text file that must end with a whole line
  };
  const std::string quit = "ok\nmenu 6\n";
  // The basic experiment traced from its start, then Quit.
  const std::string traced = "ok\ncontinue auto\nmenu 1\nok\nok\nok\nmenu 7\nmenu 2\nmenu 6\n";
  // clang-format off
  const Case cases[] = {
      // Only a regular file is written, or replaced: a device, the
      // program's own files and a file it writes already are refused.
      {"--record to a device", {"--batch", "pics", "--record", "/dev/full"}, "", 0,
       "I/O error on \"/dev/full\": cannot create: it is a character device", "", ""},
      {"--record to the trace", {"--batch", "pics", "--record", "$CON2"}, "", 0,
       "I/O error on \"$CON2\": cannot create: it is one of the program's own files", "", ""},
      {"--record to the lock", {"--batch", "pics", "--record", "./$CON.lock"}, "", 0,
       "I/O error on \"./$CON.lock\": cannot create: it is one of the program's own files", "",
       ""},
      {"--record to the transcript",
       {"--headless", "--script", "script.txt", "--transcript", "out.txt", "--record", "out.txt"},
       quit, 0, "I/O error on \"out.txt\": cannot create: the program is writing it already", "",
       ""},
      {"--record past the file-size limit", {"--batch", "pics", "--record", "run.dat"}, "", 60000,
       "I/O error on \"run.dat\": cannot write: File too large", "run.dat", ""},
      {"the trace past the file-size limit", {"--headless", "--script", "script.txt"}, traced,
       100000, "I/O error on \"$CON2\": cannot write: File too large", "", "$CON2"},
      // A copy the user asked for fails: the run goes on, the status tells.
      {"a picture saved on a device", {"--headless", "--script", "script.txt"},
       "ok\ncontinue auto\nmenu 1\nok\nok\nok\nmenu 1\ninterrupt 100 M\nsave 1 /dev/full\nmenu 1\n"
       "menu 2\nmenu 6\n",
       0, "I/O error on \"/dev/full\": the picture could not be saved: cannot create: it is a "
       "character device", "", ""},
      {"a picture saved on the lock", {"--headless", "--script", "script.txt"},
       "ok\ncontinue auto\nmenu 1\nok\nok\nok\nmenu 1\ninterrupt 100 M\nsave 1 $CON.lock\nmenu 1\n"
       "menu 2\nmenu 6\n",
       0, "I/O error on \"$CON.lock\": the picture could not be saved: cannot create: it is one "
       "of the program's own files", "", ""},
      {"a console saved on a device (real widgets)", {"--script", "script.txt"},
       "ok\nmenu 1\nok\nok\nok\nmenu 5\nconsole trace save\nfile /dev/full\nok\nok\nmenu 9\n", 0,
       "I/O error on \"/dev/full\": cannot create: it is a character device", "", ""},
      {"a console saved on the trace (real widgets)", {"--script", "script.txt"},
       "ok\nmenu 1\nok\nok\nok\nmenu 5\nconsole trace save\nfile $CON2\nok\nok\nmenu 9\n", 0,
       "I/O error on \"$CON2\": cannot create: it is one of the program's own files", "", ""},
      {"--transcript on a device",
       {"--headless", "--script", "script.txt", "--transcript", "/dev/full"}, quit, 0,
       "I/O error on \"/dev/full\": cannot create: it is a character device", "", ""},
      {"a transcript that cannot be created",
       {"--headless", "--script", "script.txt", "--transcript", "no/such/t.txt"}, quit, 0,
       "I/O error on \"no/such/t.txt\": cannot create: No such file or directory", "", ""},
      {"a script that cannot be read", {"--headless", "--script", "missing.txt"}, "", 0,
       "I/O error on \"missing.txt\": cannot open for reading: No such file or directory", "", ""},
      {"a folder as the script", {"--headless", "--script", "home"}, "", 0,
       "I/O error on \"home\": cannot read: Is a directory", "", ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    if (c.says.find("/dev/full") != std::string::npos && !DevFullIsTheDevice()) {
      ADD_FAILURE() << c.what << ": /dev/full is not the device on this machine";
      continue;
    }
    ProgramDir dir;
    if (!c.script.empty()) dir.write("script.txt", c.script);
    const int raw = WaitFor(dir.start(c.args, c.fileSizeLimit), 120);
    ASSERT_TRUE(WIFEXITED(raw)) << c.what << ": did not end by itself";
    EXPECT_EQ(WEXITSTATUS(raw), 2) << c.what << "\n" << dir.read("err.txt");
    EXPECT_NE(dir.read("err.txt").find(c.says), std::string::npos) << c.what << "\n"
                                                                   << dir.read("err.txt");
    if (!c.wholeRecord.empty()) {
      const std::string record = dir.read(c.wholeRecord);
      EXPECT_LE(record.size(), static_cast<std::size_t>(c.fileSizeLimit)) << c.what;
      EXPECT_GT(ExpectWholeRows(record, c.what), 100) << c.what;
    }
    if (!c.wholeText.empty()) {
      const std::string text = dir.read(c.wholeText);
      ASSERT_GT(text.size(), 50000u) << c.what;
      EXPECT_LE(text.size(), static_cast<std::size_t>(c.fileSizeLimit)) << c.what;
      EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << c.what << ": the last line is torn";
    }
  }
}

TEST(ProgramFaults, EverySignalThatEndsTheProgramLeavesEveryRowWhole) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGXFSZ}) {
    ProgramDir dir;
    dir.write("script.txt", "ok\n" + LongRun);
    const pid_t pid = dir.start({"--headless", "--script", "script.txt", "--record", "run.dat"});
    ASSERT_TRUE(WaitForSize(dir.file("run.dat"), 200000)) << strsignal(sig);
    kill(pid, sig);
    const int raw = WaitFor(pid, 60);
    ASSERT_TRUE(WIFEXITED(raw)) << strsignal(sig) << ": killed instead of ending by itself";
    EXPECT_EQ(WEXITSTATUS(raw), 128 + sig) << strsignal(sig);
    EXPECT_NE(dir.read("err.txt").find("ended by signal " + std::to_string(sig)), std::string::npos)
        << dir.read("err.txt");
    EXPECT_GT(ExpectWholeRows(dir.read("run.dat"), strsignal(sig)), 2000);
  }
}

TEST(ProgramFaults, AClosedErrorStreamDoesNotKillTheProgram) {
  ProgramDir dir;
  // The run ends, then a script line that does not fit: a message for the
  // error stream, whose reader is gone.
  dir.write("script.txt", "ok\ncontinue auto\nmenu 1\nok\nok\nok\nmenu 1\ninput 5\n");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  close(pipeFds[0]);
  const pid_t pid =
      dir.start({"--headless", "--script", "script.txt", "--record", "run.dat"}, 0, pipeFds[1]);
  close(pipeFds[1]);
  const int raw = WaitFor(pid, 120);
  ASSERT_TRUE(WIFEXITED(raw)) << "killed by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
  EXPECT_EQ(WEXITSTATUS(raw), 3);
  const std::string record = dir.read("run.dat");
  EXPECT_GT(ExpectWholeRows(record, "run.dat"), 2000);
  EXPECT_NE(record.find("\n650 "), std::string::npos) << "the run's last row is missing";
}

TEST(ProgramFaults, ADataFileThatIsNoRegularFileIsRefusedAndTheProgramAnswersOn) {
  ProgramDir base;
  ASSERT_EQ(mkfifo(base.file("fifo").c_str(), 0600), 0);
  fs::create_directory(base.file("folder"));
  const struct {
    std::string path;
    std::string is;
  } cases[] = {
      {base.file("fifo").string(), "is a FIFO"},
      {"/dev/zero", "is a character device"},
      {base.file("folder").string(), "is a folder"},
  };
  for (const auto& c : cases) {
    ProgramDir dir;
    // The graphics dialog refuses the file with its error box; then a long
    // run, which a signal ends.
    dir.write("script.txt", "ok\nmenu 4\nfile " + c.path + "\nok\n" + LongRun);
    const pid_t pid = dir.start({"--headless", "--script", "script.txt", "--transcript",
                                 "transcript.txt", "--record", "run.dat"});
    const bool running = WaitForSize(dir.file("run.dat"), 20000, 30);
    kill(pid, SIGTERM);
    const int raw = WaitFor(pid, 30);
    ASSERT_TRUE(running) << c.path << ": blocked\n" << dir.read("err.txt");
    ASSERT_TRUE(WIFEXITED(raw)) << c.path << ": deaf to SIGTERM";
    EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGTERM) << c.path;
    const std::string box = "message-box\tError\tThe data file \"" + c.path + "\" " + c.is +
                            ", not a regular file of numbers";
    EXPECT_NE(dir.read("transcript.txt").find(box), std::string::npos)
        << dir.read("transcript.txt");
  }
}

TEST(ProgramFaults, ALinkPlantedInPlaceOfTheTraceIsNotFollowed) {
  ProgramDir dir;
  dir.write("victim.txt", "precious\n");
  // The future event list is shown (which makes $CON2 afresh), the run goes
  // on, and a second experiment shows the list again.
  dir.write("script.txt",
            "ok\ncontinue auto\nmenu 1\nok\nok\nok\nmenu 5\nmenu 1\nmenu 3\n"
            "menu 1\nok\nok\nok\nmenu 5\nmenu 9\n");
  fs::create_symlink("victim.txt", dir.file("link"));
  const pid_t pid = dir.start({"--headless", "--script", "script.txt"});
  bool listed = false;
  for (int i = 0; i < 30000 && !listed; ++i) {
    listed = fs::exists(dir.file("$CON2"));
    if (!listed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Held still while the link takes the trace's name.
  kill(pid, SIGSTOP);
  fs::rename(dir.file("link"), dir.file("$CON2"));
  kill(pid, SIGCONT);
  const int status = WaitFor(pid, 120);
  ASSERT_TRUE(listed);
  ASSERT_TRUE(WIFEXITED(status));
  const std::string err = dir.read("err.txt");
  EXPECT_EQ(WEXITSTATUS(status), 2) << err;
  // Found where the program next touches the trace (reading it for its
  // console, or making it afresh), and never followed.
  EXPECT_NE(err.find("I/O error on \"$CON2\": cannot "), std::string::npos) << err;
  EXPECT_NE(err.find("it is a symbolic link"), std::string::npos) << err;
  EXPECT_EQ(dir.read("victim.txt"), "precious\n");
}

// A signal ends the program at once whatever it waits on: here the opening
// and the reading of a script that is a FIFO (a pipe given as <(...)) whose
// writer never comes, or never writes.
TEST(ProgramFaults, ASignalEndsTheProgramWhateverFileItWaitsOn) {
  for (const bool writer : {false, true}) {
    SCOPED_TRACE(writer ? "a read that blocks" : "an open that blocks");
    ProgramDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // Held open for writing (and reading, so that this open does not wait):
    // the program's open passes, and its read waits.
    const int held = writer ? open(dir.file("fifo").c_str(), O_RDWR) : -1;
    const pid_t pid = dir.start({"--headless", "--script", "fifo"});
    // The lock is made after the handlers are in place: from then on the
    // signal is the program's to take, however slowly it started (a loaded
    // machine, a sanitizer build). Then a moment to reach the FIFO.
    for (int i = 0; i < 30000 && !fs::exists(dir.file("$CON.lock")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int sig = writer ? SIGINT : SIGTERM;
    kill(pid, sig);
    const int raw = WaitFor(pid, 20);
    if (held >= 0) close(held);
    ASSERT_TRUE(WIFEXITED(raw)) << "deaf to the signal";
    EXPECT_EQ(WEXITSTATUS(raw), 128 + sig) << dir.read("err.txt");
    EXPECT_NE(dir.read("err.txt").find("ended by signal " + std::to_string(sig)), std::string::npos)
        << dir.read("err.txt");
    EXPECT_FALSE(fs::exists(dir.file("$CON.lock"))) << "the ordinary end removes the lock";
  }
}

// Wherever the file-size limit stops a write (the lock, $CON1, the
// transcript inside a window's wait), the program ends with status 2 and
// names the file, never by the limit's signal and never with "Success".
TEST(ProgramFaults, TheFileSizeLimitIsToldNamingTheFileWhereverItStrikes) {
  std::vector<long> limits = {1, 2, 5};
  for (long l = 30; l <= 780; l += 25) limits.push_back(l);
  int transcriptNamed = 0;
  for (const long limit : limits) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    ProgramDir dir;
    dir.write("script.txt", "ok\nmenu 2\ninput A title\nmenu 2\ninput Another title\nmenu 6\n");
    // The error stream is a pipe, which the limit does not cut.
    int errPipe[2];
    ASSERT_EQ(pipe(errPipe), 0);
    const pid_t pid =
        dir.start({"--headless", "--script", "script.txt", "--transcript", "transcript.txt"}, limit,
                  errPipe[1]);
    close(errPipe[1]);
    const int raw = WaitFor(pid, 60);
    std::string err;
    char block[4096];
    for (ssize_t n; (n = read(errPipe[0], block, sizeof block)) > 0;) err.append(block, n);
    close(errPipe[0]);
    ASSERT_TRUE(WIFEXITED(raw)) << "killed by signal " << WTERMSIG(raw);
    if (WEXITSTATUS(raw) == 0) {
      EXPECT_EQ(err, "");  // everything fitted
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(raw), 2) << err;
    EXPECT_NE(err.find("I/O error on \""), std::string::npos) << err;
    EXPECT_EQ(err.find("Success"), std::string::npos) << err;
    EXPECT_EQ(err.find("ended by signal"), std::string::npos) << err;
    if (limit < 5) {
      EXPECT_NE(err.find("\"$CON.lock\": cannot write the process id"), std::string::npos) << err;
    }
    if (err.find("I/O error on \"transcript.txt\": cannot write: File too large") !=
        std::string::npos)
      ++transcriptNamed;
  }
  EXPECT_GT(transcriptNamed, 3) << "the limit never struck inside the transcript";
  // No byte at all (ulimit -f 0): the handlers are there before the lock.
  ProgramDir dir;
  int errPipe[2];
  ASSERT_EQ(pipe(errPipe), 0);
  const pid_t pid = dir.start({"--headless"}, NoFileBytes, errPipe[1]);
  close(errPipe[1]);
  const int raw = WaitFor(pid, 60);
  char block[4096];
  const ssize_t n = read(errPipe[0], block, sizeof block);
  close(errPipe[0]);
  const std::string err(block, n > 0 ? static_cast<std::size_t>(n) : 0);
  ASSERT_TRUE(WIFEXITED(raw)) << "killed by signal " << WTERMSIG(raw);
  EXPECT_EQ(WEXITSTATUS(raw), 2) << err;
  EXPECT_EQ(err,
            "predprey: I/O error on \"$CON.lock\": cannot write the process id: File too large\n");
  EXPECT_FALSE(fs::exists(dir.file("$CON.lock")));
}

// A folder the program cannot write in is found before the run and named:
// the working folder before the lock, the --batch folder before the first
// step of the run, not after it.
TEST(ProgramFaults, FoldersThatCannotBeWrittenAreNamedBeforeTheRun) {
  // Root writes everywhere: the program runs as nobody then.
  std::vector<std::string> prefix;
  std::string exe = PREDPREY_EXE;
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root, and no setpriv";
    prefix = {"--reuid=65534", "--regid=65534", "--clear-groups", PREDPREY_EXE};
    exe = "/usr/bin/setpriv";
  }
  auto args = [&](std::vector<std::string> a) {
    a.insert(a.begin(), prefix.begin(), prefix.end());
    return a;
  };
  {
    ProgramDir dir;
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const RunResult r = dir.run(args({"--batch", "pics"}), "", false, exe);
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err, "predprey: cannot write in the working folder \"" + dir.path().string() +
                         "\": Permission denied (its output files $CON1 and $CON2 and the lock "
                         "$CON.lock go there)\n");
    EXPECT_FALSE(fs::exists(dir.file("$CON.lock")));
    EXPECT_FALSE(fs::exists(dir.file("pics")));
  }
  {
    ProgramDir dir;
    fs::permissions(dir.path(), fs::perms::all);
    fs::create_directory(dir.file("pics"));
    fs::permissions(dir.file("pics"), fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
    const RunResult r = dir.run(args({"--batch", "pics"}), "", false, exe);
    fs::permissions(dir.file("pics"), fs::perms::owner_all);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.err,
              "predprey: cannot write in the --batch folder \"pics\": Permission denied "
              "(the graphs' pictures go there)\n");
    EXPECT_FALSE(fs::exists(dir.file("$CON1"))) << "the run was not started";
    EXPECT_FALSE(fs::exists(dir.file("$CON.lock")));
  }
}

}  // namespace
