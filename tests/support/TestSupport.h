#pragma once
// Shared fixture of the unit tests: a fresh process state, a headless platform
// with a scripted user, and a temporary working directory for the output files.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/HeadlessPlatform.h"
#include "support/Transcript.h"

namespace tarven::testing {

// Reads a whole file as bytes.
std::string ReadFile(const std::filesystem::path& path);
// Splits CR LF text into lines; fails the test on a bare LF.
std::vector<std::string> CrlfLines(const std::string& bytes);

class RunTimeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Installs a headless platform answering from `script`; returns it.
  HeadlessPlatform& UseScript(const std::string& script);
  // The transcript lines written so far.
  std::vector<std::string> Transcript() const;

  HeadlessPlatform* platform_ = nullptr;
  std::ostringstream transcript_;
  std::filesystem::path workDir_;
  std::filesystem::path oldDir_;
};

}  // namespace tarven::testing
