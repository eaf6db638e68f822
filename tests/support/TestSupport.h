#pragma once
// Shared fixture of the unit tests: a fresh process state, a headless platform
// with a scripted user, and a temporary working directory for the output files.

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "platform/headless/HeadlessPlatform.h"
#include "support/Transcript.h"

namespace tarven::testing {

// Reads a whole file as bytes.
std::string ReadFile(const std::filesystem::path& path);
// Splits CR LF text into lines; fails the test on a bare LF.
std::vector<std::string> CrlfLines(const std::string& bytes);

// The process locale set to a German one (decimal comma) while the object
// lives, where the system has one (scripts/install-deps.sh makes it).
class ScopedGermanLocale {
 public:
  ScopedGermanLocale();
  ~ScopedGermanLocale();
  bool active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

// Whether `f` throws an E whose message holds `part`: a test that means one
// error must not pass on another of the same type. ProgramEnd's message is
// its reason.
inline std::string ErrorMessage(const ProgramEnd& e) { return e.reason; }
inline std::string ErrorMessage(const std::exception& e) { return e.what(); }
template <class E, class F>
::testing::AssertionResult ThrowsWith(F&& f, const std::string& part) {
  try {
    f();
  } catch (const E& e) {
    const std::string message = ErrorMessage(e);
    if (message.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the message \"" << message << "\" lacks \"" << part << "\"";
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure() << "another error: " << e.what();
  } catch (...) {
    return ::testing::AssertionFailure() << "another error";
  }
  return ::testing::AssertionFailure() << "nothing thrown";
}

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
