/*
 * Gives each end-to-end test a private temporary folder, whose home subfolder serves as HOME and
 * as the XDG config and runtime folders, and starts the built program there in three ways. run
 * wraps the command in a shell under timeout, waits through std::system and reads back stdout.txt
 * and stderr.txt. The script-taking start execs the program through sh in the background. The
 * other start forks and execs it directly, so it can cap file sizes and hand stderr to a given
 * descriptor. WaitFor reaps either kind of child, killing it at its deadline.
 */
#include "e2e/ProgramRun.h"

#include "support/Transcript.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace tarven::e2e {

namespace fs = std::filesystem;

ProgramDir::ProgramDir() {
  std::random_device rd;
  // Two random_device draws joined make the name, so tests running side by side get separate
  // folders.
  dir_ =
      fs::temp_directory_path() / ("predprey-e2e-" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir_ / "home");
  // It is also the runtime folder, which Qt wants private.
  fs::permissions(dir_ / "home", fs::perms::owner_all);
}

ProgramDir::~ProgramDir() {
  std::error_code ec;
  // The error_code overload keeps a failing removal from throwing out of a destructor.
  if (!std::getenv("KEEP_E2E_DIRS")) fs::remove_all(dir_, ec);
}

void ProgramDir::write(const std::string& name, const std::string& text) const {
  std::ofstream(dir_ / name, std::ios::binary) << text;
}

std::string ProgramDir::read(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> ProgramDir::transcript() const {
  return testing::TranscriptLines(read("transcript.txt"));
}

namespace {
// Wraps a word in single quotes for sh; each embedded quote becomes '\'', which closes, escapes
// and reopens: it's gives 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}
}  // namespace

std::string ProgramDir::command(const std::vector<std::string>& args,
                                const std::string& exe) const {
  std::string cmd = "cd " + quote(dir_.string()) + " && HOME=" + quote((dir_ / "home").string()) +
                    " XDG_CONFIG_HOME=" + quote((dir_ / "home").string()) +
                    " XDG_RUNTIME_DIR=" + quote((dir_ / "home").string()) +
                    " QT_QPA_PLATFORM=offscreen ";
  cmd += quote(exe);
  for (const auto& a : args) cmd += " " + quote(a);
  return cmd;
}

int ProgramDir::start(const std::vector<std::string>& args, const std::string& script,
                      const std::string& name) const {
  write(name + ".script", script);
  // The substr keeps cmd from the space after "&&", so "exec env" comes before the HOME=...
  // assignments. env applies them, and exec makes the returned pid the program's own.
  const std::string cmd = command(args, PREDPREY_EXE) + " --script " + quote(name + ".script") +
                          " --transcript " + quote(name + ".transcript") + " > " +
                          quote(name + ".out") + " 2> " + quote(name + ".err") + " < /dev/null";
  // "exec" in front of the assignments: the shell becomes the program.
  const std::string execCmd =
      "cd " + quote(dir_.string()) + " && exec env" + cmd.substr(cmd.find(" && ") + 3);
  const pid_t pid = fork();
  if (pid == 0) {
    // _exit, not exit, so the forked copy of the test never runs its atexit handlers or flushes
    // its streams.
    execl("/bin/sh", "sh", "-c", execCmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

RunResult ProgramDir::run(const std::vector<std::string>& args, const std::string& script,
                          bool useScript, const std::string& exe) const {
  // Passing "timeout" as the exe puts it where the program would go, so the real program runs as
  // its argument under a 240-second limit.
  std::string cmd = command({}, "timeout") + " 240 " + quote(exe);
  for (const auto& a : args) cmd += " " + quote(a);
  if (useScript) {
    write("script.txt", script);
    cmd += " --script script.txt --transcript transcript.txt";
  }
  cmd += " > stdout.txt 2> stderr.txt < /dev/null";
  int raw = std::system(cmd.c_str());
  RunResult r;
  // -1 when the shell itself was ended by a signal.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = read("stdout.txt");
  r.err = read("stderr.txt");
  return r;
}

pid_t ProgramDir::start(const std::vector<std::string>& args, long fileSizeLimit,
                        int stderrFd) const {
  // Everything the child needs is made before fork: after it, only calls
  // that are safe in a forked child.
  const std::string home = (dir_ / "home").string();
  std::vector<std::string> env = {"HOME=" + home, "XDG_CONFIG_HOME=" + home,
                                  "XDG_RUNTIME_DIR=" + home, "QT_QPA_PLATFORM=offscreen"};
  // The rest of the environment passes on (PATH, the sanitizers' options).
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The name is the text before the first '='; the four variables set above are skipped so each
    // occurs once.
    const std::string name = entry.substr(0, entry.find('='));
    if (name != "HOME" && name != "XDG_CONFIG_HOME" && name != "XDG_RUNTIME_DIR" &&
        name != "QT_QPA_PLATFORM")
      env.push_back(entry);
  }
  // These pointers point into env, exe and argStore, which must stay alive until execve.
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string exe = PREDPREY_EXE;
  std::vector<std::string> argStore = args;
  argv.push_back(exe.data());
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string dir = dir_.string();
  pid_t pid = fork();
  if (pid == 0) {
    // 126 for a failed setup and 127 for a failed exec keep these apart from the program's own
    // statuses.
    if (chdir(dir.c_str()) != 0) _exit(126);
    int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = stderrFd >= 0 ? stderrFd : open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    dup2(in, 0);
    // 0 means no limit, and NoFileBytes maps to a zero-byte limit; soft and hard are equal, so the
    // program cannot raise it, and it lasts across execve.
    if (fileSizeLimit > 0 || fileSizeLimit == NoFileBytes) {
      const rlim_t bytes = fileSizeLimit > 0 ? static_cast<rlim_t>(fileSizeLimit) : 0;
      rlimit limit{bytes, bytes};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

int WaitFor(pid_t pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    // WNOHANG returns 0 while the child runs, so this polls every 10 ms.
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The blocking waitpid reaps the killed child; the -1 returned makes WIFEXITED false in the
  // callers.
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

}  // namespace tarven::e2e
