/*
 * Implements the shared test helpers: whole-file reads, CR LF splitting that flags stray line
 * feeds and trailing text, a locale switch undone on destruction, and the RunTimeTest fixture.
 * SetUp resets the process state, moves into a fresh temporary folder and installs a headless
 * platform with an empty script; TearDown resets again, drops the platform, returns to the old
 * folder and then removes the new one.
 */
#include "support/TestSupport.h"

#include <clocale>
#include <fstream>
#include <random>

#include "app/ProcessState.h"
#include "interaction/StatusWindow.h"
#include "platform/raster/OffscreenGui.h"
#include "platform/script/ScriptedUser.h"

namespace tarven::testing {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> CrlfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) break;
    std::string line = bytes.substr(start, end - start);
    EXPECT_EQ(line.find('\n'), std::string::npos) << "bare line feed in: " << line;
    lines.push_back(line);
    start = end + 2;
  }
  // Start equals the size only when the text ends right after a CR LF: "a\r\nb" leaves start at 3
  // of 4.
  EXPECT_EQ(start, bytes.size()) << "text after the last CR LF";
  return lines;
}

ScopedGermanLocale::ScopedGermanLocale() {
  // Copied into a string because the pointer setlocale returns may be overwritten by the next
  // call.
  saved_ = std::setlocale(LC_ALL, nullptr);
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
    if (std::setlocale(LC_ALL, name)) {
      active_ = true;
      break;
    }
  EXPECT_TRUE(active_) << "no German locale: run scripts/install-deps.sh";
}

ScopedGermanLocale::~ScopedGermanLocale() { std::setlocale(LC_ALL, saved_.c_str()); }

void RunTimeTest::SetUp() {
  ResetProcessState();
  oldDir_ = std::filesystem::current_path();
  std::random_device rd;
  workDir_ = std::filesystem::temp_directory_path() /
             ("tarven-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(workDir_);
  std::filesystem::current_path(workDir_);
  // Kept static so they outlive this call, since the application made from them may refer to them
  // later.
  static int argc = 1;
  static char name[] = "unit_tests";
  static char* argv[] = {name, nullptr};
  EnsureOffscreenGuiApplication(argc, argv);
  UseScript("");
}

void RunTimeTest::TearDown() {
  ResetProcessState();
  setPlatform(nullptr);
  std::filesystem::current_path(oldDir_);
  // The error-code form keeps a failed removal from throwing out of TearDown.
  std::error_code ec;
  std::filesystem::remove_all(workDir_, ec);
}

HeadlessPlatform& RunTimeTest::UseScript(const std::string& script) {
  auto user = ScriptedUser::fromText(script, "test script");
  transcript_.str("");
  user->setTranscriptStream(&transcript_);
  auto p = std::make_unique<HeadlessPlatform>(std::move(user));
  platform_ = p.get();
  setPlatform(std::move(p));
  InstallStatusHandlers();
  return *platform_;
}

std::vector<std::string> RunTimeTest::Transcript() const {
  return TranscriptLines(transcript_.str());
}

}  // namespace tarven::testing
