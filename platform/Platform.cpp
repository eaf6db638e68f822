#include "platform/Platform.h"

#include <stdexcept>

namespace tarven {

namespace {
std::unique_ptr<Platform>& slot() {
  static std::unique_ptr<Platform> instance;
  return instance;
}
}  // namespace

Platform& platform() {
  if (!slot()) throw std::logic_error("no platform installed");
  return *slot();
}

void setPlatform(std::unique_ptr<Platform> p) { slot() = std::move(p); }

bool hasPlatform() { return static_cast<bool>(slot()); }

}  // namespace tarven
