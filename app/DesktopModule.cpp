#include "app/DesktopModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tarven {

namespace {

const DesktopFrontend* linked = nullptr;
const DesktopFrontend* loaded = nullptr;

// The folder of the running program itself: the module is looked for only
// beside it, never through the environment or the working folder, so that
// nobody but who installed the program decides what code it runs.
std::string programFolder() {
  std::vector<char> path(4096);
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return {};
  const std::string exe(path.data(), static_cast<std::size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

}  // namespace

void UseLinkedDesktopFrontend(const DesktopFrontend* frontend) { linked = frontend; }

const DesktopFrontend* LoadDesktopFrontend(std::string* why) {
  if (linked) return linked;
  if (loaded) return loaded;
  const std::string folder = programFolder();
  if (folder.empty()) {
    if (why) *why = "the program's own folder cannot be found";
    return nullptr;
  }
  // Installed: the library folder's (TARVEN_DESKTOP_MODULE, relative to the
  // program's); in the build tree: beside the program.
  std::string error;
  for (const std::string& path :
       {folder + "/" TARVEN_DESKTOP_MODULE, folder + "/" TARVEN_DESKTOP_MODULE_NAME}) {
    if (::access(path.c_str(), F_OK) != 0) continue;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* e = ::dlerror();
      error = e ? e : path;
      continue;
    }
    using Entry = const DesktopFrontend* (*)();
    if (auto entry = reinterpret_cast<Entry>(::dlsym(module, DesktopFrontendEntry))) {
      loaded = entry();
      if (loaded) return loaded;
    }
    error = path + " is not the program's window module";
    ::dlclose(module);
  }
  if (why)
    *why = "the program's window module cannot be loaded (" +
           (error.empty() ? std::string(TARVEN_DESKTOP_MODULE_NAME " is missing") : error) + ")";
  return nullptr;
}

}  // namespace tarven
