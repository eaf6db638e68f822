#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "base/LargePages.h"

using namespace tarven;

namespace {

constexpr std::uintptr_t LargePage = std::uintptr_t{2} << 20;

std::string readAll(const char* path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

long long vmstat(const std::string& name) {
  std::istringstream in(readAll("/proc/vmstat"));
  std::string key;
  long long value = 0;
  while (in >> key >> value)
    if (key == name) return value;
  return -1;
}

// The figure `field` ("THPeligible", "AnonHugePages") of the mapping that
// holds `at`, from the process's own smaps.
long long smapsField(const void* at, const std::string& field) {
  std::istringstream in(readAll("/proc/self/smaps"));
  const auto a = reinterpret_cast<std::uintptr_t>(at);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    const std::size_t dash = line.find('-');
    if (dash != std::string::npos && dash < line.find(' ') && line.find(':') > dash) {
      const std::uintptr_t from = std::stoull(line.substr(0, dash), nullptr, 16);
      const std::uintptr_t to = std::stoull(line.substr(dash + 1), nullptr, 16);
      inside = from <= a && a < to;
    } else if (inside && line.rfind(field + ":", 0) == 0) {
      return std::stoll(line.substr(field.size() + 1));
    }
  }
  return -1;
}

}  // namespace

// What the run allocates after the call begins on a large page that the
// system may back with one, and its first touch gets one: not a small page
// left there by the heap's own bookkeeping, which would keep the whole
// stretch small.
TEST(LargePages, TheRunsBlocksBeginOnALargePageThatTheFirstTouchTakes) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has no heap of its own to place";
#else
  const std::string mode = readAll("/sys/kernel/mm/transparent_hugepage/enabled");
  if (mode.empty() || mode.find("[never]") != std::string::npos)
    GTEST_SKIP() << "this system gives no large pages on request";
  PutHeapOnLargePages();
  auto* block = static_cast<char*>(std::malloc(LargePage / 2));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % LargePage, 0u);
  EXPECT_EQ(smapsField(block, "THPeligible"), 1);
  const long long fallbacks = vmstat("thp_fault_fallback");
  std::memset(block, 1, LargePage / 2);
  if (vmstat("thp_fault_fallback") != fallbacks)
    GTEST_SKIP() << "the system had no free large page just now";
  EXPECT_GE(smapsField(block, "AnonHugePages"), 2048) << "kB on large pages";
  std::free(block);
#endif
}
