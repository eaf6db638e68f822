#include "platform/Platform.h"

#include <stdexcept>

namespace tarven {

namespace {
// Asked for at every drawing primitive: a plain global, with no guard of a
// function's static to pass each time.
std::unique_ptr<Platform> installed;
}  // namespace

Platform& platform() {
  if (!installed) throw std::logic_error("no platform installed");
  return *installed;
}

void setPlatform(std::unique_ptr<Platform> p) { installed = std::move(p); }

bool hasPlatform() { return static_cast<bool>(installed); }

}  // namespace tarven
