/*
 * Finds the user's documents folder and moves the process into a new folder made for this launch
 * under it. EnterNewFolder makes the option paths absolute against the start folder first, then
 * creates BASE/predprey and takes the first free name from LaunchFolderName. DocumentsFolder falls
 * back to the home folder when xdg-user-dir fails or gives a path that is not absolute.
 */
#include "app/LaunchFolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/Errors.h"

namespace tarven {

namespace {

std::string homeFolder() {
  // A HOME that is set but empty counts as unset.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string absolute(const std::string& path, const std::string& from) {
  // An empty path stays empty, so an option that was not given stays off.
  if (path.empty() || path.front() == '/') return path;
  return from + "/" + path;
}

// Two digits for 0 to 99: 7 gives "07".
std::string two(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

}  // namespace

std::string DocumentsFolder() {
  // The person's own choice of folder, in whatever language their desktop
  // names it. xdg-user-dir answers with the home folder when none is set.
  std::string answer;
  if (FILE* p = popen("xdg-user-dir DOCUMENTS 2>/dev/null", "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) answer.append(buffer, n);
    // A nonzero exit status throws away whatever was read.
    if (pclose(p) != 0) answer.clear();
  }
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  if (answer.empty() || answer.front() != '/') return homeFolder();
  return answer;
}

std::string LaunchFolderName(std::tm t, int n) {
  std::string name = std::to_string(t.tm_year + 1900) + "-" + two(t.tm_mon + 1) + "-" +
                     two(t.tm_mday) + " " + two(t.tm_hour) + "." + two(t.tm_min) + "." +
                     two(t.tm_sec);
  // n = 1 gets the bare name; n = 3 appends " (3)".
  if (n > 1) name += " (" + std::to_string(n) + ")";
  return name;
}

std::string EnterNewFolder(CommandLine& options, const std::string& base) {
  std::error_code ec;
  const std::string started = std::filesystem::current_path(ec).string();
  if (ec) throw IOError(".", ec.message());
  // This is done before chdir, after which relative paths would point inside the new folder.
  for (std::string* path :
       {&options.script, &options.transcript, &options.batchDir, &options.record})
    *path = absolute(*path, started);

  const std::string parent = base + "/predprey";
  std::filesystem::create_directories(parent, ec);
  if (ec) throw IOError(parent, ec.message());
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  for (int n = 1; n <= 1000; ++n) {
    const std::string folder = parent + "/" + LaunchFolderName(local, n);
    // A plain mkdir reports EEXIST when another launch already took the name, so the loop moves on
    // to the next n.
    if (mkdir(folder.c_str(), 0777) != 0) {
      if (errno == EEXIST) continue;
      throw IOError(folder, std::strerror(errno));
    }
    if (chdir(folder.c_str()) != 0) throw IOError(folder, std::strerror(errno));
    return folder;
  }
  throw IOError(parent, "a thousand launches in one second already have their folders");
}

}  // namespace tarven
