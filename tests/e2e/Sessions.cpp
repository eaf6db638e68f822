/*
 * Reads the shared whole-session script and its data file byte for byte from the source tree's
 * sessions directory.
 */
#include "e2e/Sessions.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace tarven::e2e {

namespace {

std::string SessionFile(const std::string& name) {
  std::ifstream in(std::string(TESTS_SOURCE_DIR) + "/sessions/" + name, std::ios::binary);
  // A missing file fails the test but still returns, giving an empty string; binary mode keeps
  // bytes such as FC unaltered.
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::string WholeSession() { return SessionFile("locale.txt"); }

std::string WholeSessionDataFile() { return SessionFile("locale-data.txt"); }

}  // namespace tarven::e2e
