#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/Cp1252.h"
#include "base/Errors.h"
#include "interaction/Dialogs.h"
#include "interaction/OutputFiles.h"
#include "interaction/StatusWindow.h"
#include "support/TestSupport.h"

using namespace tarven;
using namespace tarven::testing;
namespace fs = std::filesystem;

namespace {

class OutputFilesTest : public RunTimeTest {
 protected:
  void SetUp() override {
    RunTimeTest::SetUp();
    CreateOutputWindows();
  }
  // Writes `lines` to "$CON1" the way the report does, then shows it.
  void WriteAndShow(const std::vector<std::string>& lines) {
    StandardOutputFile.Assign("$CON1");
    StandardOutputFile.Rewrite();
    for (const auto& l : lines) StandardOutputFile.WriteLn(l);
    StandardOutputFile.Close();
    ShowStandardOutput("$CON1");
    StandardOutputFile.Assign("$CON1");
    StandardOutputFile.Append();
    StandardOutputFile.WriteLn("after");
    StandardOutputFile.Close();
  }
};

TEST_F(OutputFilesTest, FilesAreWindows1252WithCrLfAndConsolesDecodeThem) {
  UseScript("ok\n");
  CreateStatusWindows();
  CreateOutputWindows();
  WriteAndShow({"Titel \xE2\x80\x9A\xC3\xA9 \xE4\xB8\xAD", ""});
  EXPECT_EQ(ReadFile("$CON1"), "Titel \x82\xE9 ?\r\n\r\nafter\r\n");
  EXPECT_EQ(platform_->consoleText(ConsoleId::Standard),
            (std::vector<std::string>{"Titel \xE2\x80\x9A\xC3\xA9 ?", ""}));
  EXPECT_EQ(platform_->consoleCaption(ConsoleId::Standard), "Predprey Standard Output");
  EXPECT_EQ(platform_->consoleCaption(ConsoleId::Trace), "Predprey Trace Output");
  EXPECT_EQ(Transcript().back(), "status-ok\tPredprey\tContinue\t\tok\tline 1");
}

// What the trace and the record hold is on disk before the program waits
// for the user, while their files stay open: a crash or a kill during the
// wait cuts nothing.
TEST_F(OutputFilesTest, EveryWaitForTheUserFindsTheOpenFilesOnDisk) {
  UseScript("ok\nok\n");
  CreateStatusWindows();
  TraceFile.Assign("$CON2");
  TraceFile.Rewrite();
  TraceFile.WriteLn("NODE RF[1]");
  OutputFile record;
  record.Open("rec.txt", OutputFile::Mode::Create, FileOwner::User);
  record.Write("0.125 1 2\n");
  ShowContinue();
  EXPECT_EQ(ReadFile("$CON2"), "NODE RF[1]\r\n");
  EXPECT_EQ(ReadFile("rec.txt"), "0.125 1 2\n");
  // A message box is a wait too.
  TraceFile.WriteLn("again");
  ShowWarning("look");
  EXPECT_EQ(ReadFile("$CON2"), "NODE RF[1]\r\nagain\r\n");
  TraceFile.Close();
  record.Close();
}

TEST(Cp1252, RoundTripsEveryDefinedByteAndReplacesBrokenUtf8) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(all)), all);
  EXPECT_EQ(utf8ToCp1252("a\xC3"), "a?");  // cut off
  EXPECT_EQ(utf8ToCp1252("\xFF"
                         "b"),
            "?b");                                  // not a lead byte
  EXPECT_EQ(utf8ToCp1252("\xE2\x82\xAC"), "\x80");  // euro sign
  // Overlong forms of a line feed and of the euro sign: no bare LF in a file.
  EXPECT_EQ(utf8ToCp1252("a\xC0\x8A"
                         "b\xF0\x82\x82\xAC"),
            "a?b?");
}

class OversizedFileTest : public OutputFilesTest {
 protected:
  void SetUp() override {
    OutputFilesTest::SetUp();
    platform_->consoleLimit = 10;
  }
  void Oversized(const std::string& script) {
    UseScript(script);
    platform_->consoleLimit = 10;
    CreateOutputWindows();
    WriteAndShow({"0123456789", "abcdef"});
  }
};

TEST_F(OversizedFileTest, CancelKeepsTheFileAndWritingContinuesInIt) {
  Oversized("ok\ncancel\nok\n");
  EXPECT_EQ(ReadFile("$CON1"), "0123456789\r\nabcdef\r\nafter\r\n");
  auto t = Transcript();
  EXPECT_EQ(
      t[0],
      "message-box\tWarning\tOutput file too large. Save and use WordPad to see it\t\tok\tline 1");
}

TEST_F(OversizedFileTest, AFileFarTooLargeIsOfferedWithoutBeingRead) {
  // A terabyte, sparse: read whole, it would take several times as much
  // memory (the trace of a long run can be gigabytes).
  UseScript("ok\ncancel\n");
  CreateOutputWindows();
  const std::uintmax_t size = std::uintmax_t{1} << 40;
  { std::ofstream create("$CON1"); }
  std::filesystem::resize_file("$CON1", size);
  ShowStandardOutput("$CON1");
  EXPECT_EQ(
      Transcript()[0],
      "message-box\tWarning\tOutput file too large. Save and use WordPad to see it\t\tok\tline 1");
  EXPECT_EQ(std::filesystem::file_size("$CON1"), size);
  std::filesystem::remove("$CON1");
}

TEST_F(OversizedFileTest, SavedUnderANewNameTheFileStartsAnew) {
  Oversized("ok\nfile kept.txt\nok\n");
  EXPECT_EQ(ReadFile("kept.txt"), "0123456789\r\nabcdef\r\n");
  EXPECT_EQ(ReadFile("$CON1"), "after\r\n");
}

TEST_F(OversizedFileTest, NoToOverwritingKeepsBothFilesAsTheyWere) {
  std::ofstream("old.txt") << "precious";
  Oversized("ok\nfile old.txt\nno\nok\n");
  EXPECT_EQ(ReadFile("old.txt"), "precious");
  EXPECT_EQ(ReadFile("$CON1"), "0123456789\r\nabcdef\r\nafter\r\n");
  EXPECT_NE(Transcript()[2].find("File exists, overwite it ?"), std::string::npos);
}

TEST_F(OversizedFileTest, YesReplacesTheExistingFile) {
  std::ofstream("old.txt") << "old";
  Oversized("ok\nfile old.txt\nyes\nok\n");
  EXPECT_EQ(ReadFile("old.txt"), "0123456789\r\nabcdef\r\n");
  EXPECT_EQ(ReadFile("$CON1"), "after\r\n");
}

TEST_F(OversizedFileTest, TheOutputFileItselfAsTargetIsACancel) {
  Oversized("ok\nfile ./$CON1\nok\n");
  EXPECT_EQ(ReadFile("$CON1"), "0123456789\r\nabcdef\r\nafter\r\n");
}

TEST_F(OversizedFileTest, AFailedMoveIsReportedAndLosesNothing) {
  Oversized("ok\nfile no/such/folder/x.txt\nok\nok\n");
  EXPECT_EQ(ReadFile("$CON1"), "0123456789\r\nabcdef\r\nafter\r\n");
  auto t = Transcript();
  ASSERT_GE(t.size(), 3u);
  EXPECT_NE(
      t[2].find(
          "message-box\tError\tCannot move \"$CON1\" to \"no/such/folder/x.txt\": No such file"),
      std::string::npos)
      << t[2];
}

// The move follows the rule of every file the user names: a device, a
// FIFO, a folder or one of the program's own files is refused before any
// question, named in the error box, and left as it was; the output file
// keeps its text, and the exit status will tell.
TEST_F(OversizedFileTest, ATargetThatIsNoRegularFileIsRefusedAndLeftAlone) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  fs::create_directory("folder");
  std::ofstream("$CON.lock") << "1\n";
  SetProgramFiles({"$CON.lock", "$CON2"});
  const struct {
    const char* target;
    const char* says;
  } cases[] = {
      {"/dev/null", "it is a character device"},
      {"fifo", "it is a FIFO"},
      {"folder", "it is a folder"},
      {"$CON.lock", "it is one of the program's own files"},
      {"$CON2", "it is one of the program's own files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    ClearFailedOutput();
    struct stat before {};
    const bool existed = lstat(c.target, &before) == 0;
    transcript_.str("");
    Oversized(std::string("ok\nfile ") + c.target + "\nok\n");
    EXPECT_EQ(ReadFile("$CON1"), "0123456789\r\nabcdef\r\nafter\r\n");
    struct stat after {};
    EXPECT_EQ(lstat(c.target, &after) == 0, existed);
    if (existed) {
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
    }
    EXPECT_TRUE(OutputFailed());
    const std::string box = std::string("message-box\tError\tCannot move \"$CON1\" to \"") +
                            c.target + "\": cannot move there: " + c.says;
    bool told = false;
    for (const auto& l : Transcript()) told = told || l.find(box) != std::string::npos;
    EXPECT_TRUE(told) << box;
  }
  EXPECT_EQ(ReadFile("$CON.lock"), "1\n");
  SetProgramFiles({});
  ClearFailedOutput();
}

TEST_F(OutputFilesTest, TheTraceConsoleOpensAtItsEndTheStandardOutputAtItsTop) {
  // The trace's latest lines are what the user interrupted to see; the
  // report is read from its first line.
  UseScript("ok\nok\n");
  CreateStatusWindows();
  CreateOutputWindows();
  WriteAndShow({"report"});
  EXPECT_FALSE(platform_->consoleScrolledToEnd(ConsoleId::Standard));
  TraceFile.Assign("$CON2");
  TraceFile.Rewrite();
  TraceFile.WriteLn("trace");
  TraceFile.Close();
  ShowTraceOutput("$CON2");
  EXPECT_TRUE(platform_->consoleScrolledToEnd(ConsoleId::Trace));
  EXPECT_EQ(platform_->consoleText(ConsoleId::Trace), std::vector<std::string>{"trace"});
  EXPECT_FALSE(platform_->consoleScrolledToEnd(ConsoleId::Standard));
}

TEST_F(OutputFilesTest, TraceFileForARunIsCreatedOrAppended) {
  OpenTraceForRun();
  TraceFile.WriteLn("one");
  TraceFile.Close();
  OpenTraceForRun();
  TraceFile.WriteLn("two");
  TraceFile.Close();
  EXPECT_EQ(ReadFile("$CON2"), "one\r\ntwo\r\n");
}

TEST_F(OutputFilesTest, FailuresNameTheFileAndTheReason) {
  TextFile f;
  f.Assign("no/such/dir/file");
  try {
    f.Rewrite();
    FAIL();
  } catch (const IOError& e) {
    EXPECT_EQ(std::string(e.what()),
              "I/O error on \"no/such/dir/file\": cannot create: No such file or directory");
  }
  f.Assign("missing");
  EXPECT_TRUE(ThrowsWith<IOError>([&] { f.Append(); }, "I/O error on \"missing\": "));
  // The program's own files are regular files: a device in their place is
  // refused before anything is written to it.
  f.Assign("/dev/full");
  EXPECT_TRUE(ThrowsWith<IOError>([&] { f.Append(); }, "I/O error on \"/dev/full\": "));
}

TEST_F(OutputFilesTest, DeletesTheOldFilesAtStart) {
  for (const char* n : {"$CON1", "$CON2", "$CON3"}) std::ofstream(n) << "x";
  OutputConsoleStart();
  for (const char* n : {"$CON1", "$CON2", "$CON3"}) EXPECT_FALSE(fs::exists(n)) << n;
}

TEST(ProgramTitle, FromTheExecutableName) {
  EXPECT_EQ(ProgramTitleFromPath("/usr/bin/predprey"), "predprey");
  EXPECT_EQ(ProgramTitleFromPath("./PREDPREY.EXE"), "Predprey");
  EXPECT_EQ(ProgramTitleFromPath("x/My.Model.bin"), "My");
}

}  // namespace
