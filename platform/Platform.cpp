#include "platform/Platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include "base/TextFormat.h"

namespace tarven {

namespace {
// Asked for at every drawing primitive: a plain global, with no guard of a
// function's static to pass each time.
std::unique_ptr<Platform> installed;

// The wake-up pipe's ends; the write end is read by signal handlers.
int wakeRead = -1;
volatile std::sig_atomic_t wakeWrite = -1;
}  // namespace

void WakeWaits() {
  const int fd = wakeWrite;
  if (fd < 0) return;
  const int saved = errno;
  // The pipe never blocks: full, it already holds a wake-up.
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
  errno = saved;
}

int WakeUpFd() {
  if (wakeRead < 0) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    wakeRead = fds[0];
    wakeWrite = fds[1];
  }
  return wakeRead;
}

void DrainWakeUps() {
  if (wakeRead < 0) return;
  char bytes[64];
  while (read(wakeRead, bytes, sizeof bytes) > 0) {
  }
}

namespace {
std::function<double()> runClock;
}

void SetRunClock(std::function<double()> clock) { runClock = std::move(clock); }
double RunClock() { return runClock ? runClock() : 0.0; }

std::string ClockText(double time) { return FormatFixed(time, 16, 2); }
std::string ReplicationText(std::int32_t replication) { return FormatInt(replication, 10); }

Platform& platform() {
  if (!installed) throw std::logic_error("no platform installed");
  return *installed;
}

void setPlatform(std::unique_ptr<Platform> p) { installed = std::move(p); }

bool hasPlatform() { return static_cast<bool>(installed); }

}  // namespace tarven
