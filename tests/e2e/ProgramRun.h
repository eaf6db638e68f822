#pragma once
// Runs the built predprey in a fresh working directory and collects what it
// left behind.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tarven::e2e {

struct RunResult {
  int status = -1;
  std::string out, err;
};

// A file-size limit of no byte at all (ulimit -f 0).
inline constexpr long NoFileBytes = -1;

class ProgramDir {
 public:
  ProgramDir();
  ~ProgramDir();
  const std::filesystem::path& path() const { return dir_; }
  std::filesystem::path file(const std::string& name) const { return dir_ / name; }
  void write(const std::string& name, const std::string& text) const;
  std::string read(const std::string& name) const;
  std::vector<std::string> transcript() const;
  // Runs predprey with `args` (and `--script script`, `--transcript transcript`
  // when a script is given) inside the folder.
  RunResult run(const std::vector<std::string>& args, const std::string& script = "",
                bool useScript = true, const std::string& exe = PREDPREY_EXE) const;
  // The same, started in the background; returns the program's process id
  // (the shell execs it). Its stdout and stderr go to `name`.out and .err.
  int start(const std::vector<std::string>& args, const std::string& script,
            const std::string& name) const;

  // Starts predprey with `args` inside the folder without waiting for it:
  // stdout to out.txt, stderr to err.txt (or to `stderrFd`), files no larger
  // than `fileSizeLimit` bytes when it is above 0 (none at all for
  // NoFileBytes). Returns its process id.
  pid_t start(const std::vector<std::string>& args, long fileSizeLimit = 0,
              int stderrFd = -1) const;

 private:
  std::string command(const std::vector<std::string>& args, const std::string& exe) const;

  std::filesystem::path dir_;
};

// Waits at most `seconds` for a started program. Returns its wait status, or
// -1 when it did not end (it is then killed).
int WaitFor(pid_t pid, int seconds);

}  // namespace tarven::e2e
