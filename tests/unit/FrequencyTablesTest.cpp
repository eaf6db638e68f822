/*
 * Tests the frequency-table report. FrequencyTables asks for a table number and writes that table
 * to the standard output file: intervals, counts, relative frequencies and a bar of bytes. It then
 * shows the file in the standard console and asks again until the answer is 0, does not read, or
 * is cancelled. A scripted user answers each dialogue, and the transcript records what was asked.
 * FileLines closes the output file to read it as CRLF lines, then reopens it for appending, so
 * checks can be made partway through. Tables live in the global FreqTables and are numbered from
 * 1. ReadTableNumber's parsing of answers is checked on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/Cp1252.h"
#include "interaction/OutputFiles.h"
#include "interaction/StatusWindow.h"
#include "reports/FrequencyTable.h"
#include "reports/FrequencyTables.h"
#include "support/TestSupport.h"

namespace tarven {
namespace {

using testing::CrlfLines;
using testing::ReadFile;

// "kind|caption|message" of each transcript line: what the user was asked.
std::vector<std::string> Asked(const std::vector<std::string>& transcript) {
  std::vector<std::string> out;
  for (const auto& e : testing::ParseTranscript(transcript))
    out.push_back(e.kind + "|" + e.caption + "|" + e.message);
  return out;
}

// Bars are scaled so the largest count gets 44 bytes and are cut down to a whole number. Counts 2,
// 4 and 8 of a largest 8 give 11, 22 and 44; counts 2 and 3 of a largest 100 give 0 and 1.
std::string Bar(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\x82";
  return s;
}

class FrequencyTablesTest : public testing::RunTimeTest {
 protected:
  void SetUp() override {
    RunTimeTest::SetUp();
    StandardOutputFile.Assign(StandardOutputName);
    // Rewrite empties the file, so FileLines sees only what this test wrote.
    StandardOutputFile.Rewrite();
  }

  // A fresh scripted user, with the status window's handlers in place so that
  // its OK ends the waits.
  void Script(const std::string& script) {
    UseScript(script);
    CreateStatusWindows();
  }

  // Table slot i (1-based); slots are added as needed.
  FrequencyTable& Table(std::size_t i, const std::string& variable) {
    // Growing to i + 1 leaves slot 0 and any skipped slots default-constructed; the names are set
    // on every call.
    if (FreqTables.size() <= i) FreqTables.resize(i + 1);
    FreqTables[i].TableName = "T" + std::to_string(i);
    FreqTables[i].VariableName = variable;
    return FreqTables[i];
  }

  void SetCounts(FrequencyTable& t, double lower, double width, std::vector<int> counts) {
    t.Lower = lower;
    t.Width = width;
    t.Classes = static_cast<double>(counts.size());
    for (std::size_t j = 0; j < counts.size(); ++j) t.Counts[j] = counts[j];
  }

  std::vector<std::string> FileLines() {
    // Closing flushes what was written so the file can be read; Append then reopens it at its end,
    // so later writes add to it instead of truncating it.
    StandardOutputFile.Close();
    auto lines = CrlfLines(ReadFile(StandardOutputName));
    StandardOutputFile.Append();
    return lines;
  }
};

TEST_F(FrequencyTablesTest, ModelWithoutTablesOnlyWarns) {
  // A slot with a variable name but no table name still counts as no table, so only the warning
  // appears and nothing is written.
  FreqTables.assign(2, FrequencyTable{});
  FreqTables[1].VariableName = "_VFA";
  Script("ok\n");
  FrequencyTables();
  EXPECT_EQ(Asked(Transcript()), std::vector<std::string>{"message-box|Warning|No tables defined"});
  EXPECT_TRUE(FileLines().empty());

  // No slot at all says the same.
  FreqTables.clear();
  Script("ok\n");
  FrequencyTables();
  EXPECT_EQ(Asked(Transcript()), std::vector<std::string>{"message-box|Warning|No tables defined"});
}

TEST_F(FrequencyTablesTest, WritesTheTableWithBarsShowsItAndAsksAgain) {
  // With Lower 10, Width 5 and five counters, the first and last classes are open-ended and the
  // three between are closed, so the top class starts at 10 + 3 * 5 = 25.
  SetCounts(Table(1, "WAIT"), 10, 5, {2, 4, 8, 4, 2});
  // Answers: table 1, then OK to the Frequency Tables wait and OK to Continue, then 0; the second
  // question proves the loop asks again.
  Script("input 1\nok\nok\ninput 0\n");
  FrequencyTables();

  // clang-format off
  const std::vector<std::string> expected = {
      "",
      "Table T1 of variable WAIT",
      "",
      " Interval         Freq. Rel.Fr. ",
      "",
      "      ..< 10.00     2   0.100  " + Bar(11),
      " 10.00..< 15.00     4   0.200  " + Bar(22),
      " 15.00..< 20.00     8   0.400  " + Bar(44),
      " 20.00..< 25.00     4   0.200  " + Bar(22),
      "       >= 25.00     2   0.100  " + Bar(11),
      "Total              20   1.000",
      "",
  };
  // clang-format on
  EXPECT_EQ(FileLines(), expected);

  const auto asked = Asked(Transcript());
  const std::string prompt = "input-box|Variable number|   1: WAIT  0 for quit";
  EXPECT_EQ(asked, (std::vector<std::string>{prompt, "status-ok|Predprey|Frequency Tables",
                                             "status-ok|Predprey|Continue", prompt}));
  EXPECT_EQ(testing::ParseTranscriptLine(Transcript()[0]).defaultText, "0");  // default answer

  // The console shows the bar as the character the byte stands for.
  const auto shown = platform_->consoleText(ConsoleId::Standard);
  ASSERT_EQ(shown.size(), expected.size());
  // Entry 7 is the 0.400 row with 44 bar bytes; the console holds UTF-8, so it is compared after
  // cp1252ToUtf8.
  EXPECT_EQ(shown[7], cp1252ToUtf8(expected[7]));
  EXPECT_NE(shown[7].find("\u201A"), std::string::npos);
  EXPECT_TRUE(platform_->consoleVisible(ConsoleId::Standard));
}

TEST_F(FrequencyTablesTest, PromptRunsAllTablesTogether) {
  Table(1, "X");
  Table(2, "Y");
  // Each entry is a number right-aligned in four characters, a colon and the name; two spaces
  // precede the quit text.
  EXPECT_EQ(FrequencyTablePrompt(), "   1: X   2: Y  0 for quit");
  Table(1, "X");
  // The prompt lists only the slots the vector holds, so shrinking it drops table 2.
  FreqTables.resize(2);
  EXPECT_EQ(FrequencyTablePrompt(), "   1: X  0 for quit");
}

// Only the first five characters count, so "12345678" reads 12345, "    12" reads 1 and "     7"
// reads nothing. Leading blanks and tabs are skipped, and a sign may come first. "$" or "0x" start
// hex, and reading stops at the first character that does not fit.
TEST(FrequencyTableNumber, ReadsTheStartOfTheFirstFiveCharacters) {
  struct Case {
    const char* answer;
    std::optional<long> number;
  };
  // clang-format off
  const Case cases[] = {
      {"", std::nullopt},     {"0", 0},           {"1", 1},          {" 1", 1},
      {"\t2", 2},             {"1x", 1},          {"12 3", 12},      {"+3", 3},
      {"-1", -1},             {"abc", std::nullopt}, {"x1", std::nullopt}, {"+", std::nullopt},
      {"000001", 0},          {"12345678", 12345}, {"    12", 1},     {"     7", std::nullopt},
      {"$1F", 31},            {"$", std::nullopt}, {"0x10", 16},      {"0X1g", 1},
      {"0x", 0},              {"-$A", -10},       {"$FFFFF", 0xFFFF}, {"1\xE2\x80\x9A", 1},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(ReadTableNumber(c.answer), c.number) << c.answer;
}

// What each answer makes of the dialogue, with one table defined.
TEST_F(FrequencyTablesTest, AnswersEndTheDialogueOrWriteOrAskAgain) {
  // An answer that reads 0, is negative or does not read ends the dialogue after one question;
  // "000001" reads 0 from its first five characters. Table 2 is not defined, so answering 2 draws
  // the warning and a second question.
  struct Case {
    const char* script;
    bool written;
    int questions;
  };
  // clang-format off
  const Case cases[] = {
      {"input 0\n", false, 1},
      {"cancel\n", false, 1},
      {"input -1\n", false, 1},
      {"input abc\n", false, 1},
      {"input \n", false, 1},
      {"input 000001\n", false, 1},
      {"input  1\nok\nok\ninput 0\n", true, 2},
      {"input 1x\nok\nok\ninput 0\n", true, 2},
      {"input $1\nok\nok\ncancel\n", true, 2},
      {"input 2\nok\ninput 0\n", false, 2},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    StandardOutputFile.Rewrite();
    FreqTables.clear();
    SetCounts(Table(1, "WAIT"), 0, 1, {1, 1});
    Script(c.script);
    FrequencyTables();
    int questions = 0;
    bool notTabulated = false;
    for (const auto& a : Asked(Transcript())) {
      if (a.rfind("input-box|Variable number|", 0) == 0) ++questions;
      if (a == "message-box|Warning|Variable not tabulated") notTabulated = true;
    }
    EXPECT_EQ(questions, c.questions);
    EXPECT_EQ(notTabulated, std::string(c.script).rfind("input 2", 0) == 0);
    EXPECT_EQ(!FileLines().empty(), c.written);
    // The script must be used up exactly, so a case that asks fewer questions than scripted fails
    // here.
    EXPECT_TRUE(platform_->user().exhausted()) << "script not used up";
  }
}

TEST_F(FrequencyTablesTest, SeveralTablesInTurnAreAppended) {
  SetCounts(Table(1, "A"), 0, 1, {1, 0, 0});
  SetCounts(Table(2, "B"), 0, 1, {0, 3});
  Script("input 2\nok\nok\ninput 1\nok\nok\ninput 0\n");
  FrequencyTables();
  const auto lines = FileLines();
  // Each table is seven lines plus one per class: 9 lines for B's two classes, then 10 for A's
  // three, appended in the order asked.
  ASSERT_EQ(lines.size(), 9u + 10u);
  EXPECT_EQ(lines[1], "Table T2 of variable B");
  // With two classes the top class starts at Lower + 0 * Width, so both bounds read 0.00.
  EXPECT_EQ(lines[5], "      ..<  0.00     0   0.000  ");
  EXPECT_EQ(lines[6], "       >=  0.00     3   1.000  " + Bar(44));
  EXPECT_EQ(lines[10], "Table T1 of variable A");
  EXPECT_EQ(lines[14], "      ..<  0.00     1   1.000  " + Bar(44));
  EXPECT_EQ(lines[15], "  0.00..<  1.00     0   0.000  ");
  EXPECT_EQ(lines[16], "       >=  1.00     0   0.000  ");
  // The console holds the whole file: both tables.
  EXPECT_EQ(platform_->consoleText(ConsoleId::Standard).size(), lines.size());
}

TEST_F(FrequencyTablesTest, EmptyTableWritesOneLineAndEndsWithoutShowing) {
  SetCounts(Table(1, "WAIT"), 0, 1, {0, 0, 0});
  Script("input 1\n");
  FrequencyTables();
  EXPECT_EQ(FileLines(), std::vector<std::string>{"No values tabulated"});
  // An all-zero table writes its one line and returns without a status wait or another question,
  // so the only entry is the first question.
  EXPECT_EQ(Transcript().size(), 1u);  // no status wait, no second question
  EXPECT_FALSE(platform_->consoleVisible(ConsoleId::Standard));
}

TEST_F(FrequencyTablesTest, SmallCountsGetNoBarAndTheTopClassStartsAfterTheClosedOnes) {
  // 3.7 classes: the fraction is cut off.
  FrequencyTable& t = Table(1, "V");
  // Classes 3.7 cuts to 3, so the top class starts at -1.5 + 1 * 0.25 = -1.25, and 100 of 105
  // gives 0.952.
  SetCounts(t, -1.5, 0.25, {100, 2, 3});
  t.Classes = 3.7;
  Script("input 1\nok\nok\ninput 0\n");
  FrequencyTables();
  const auto lines = FileLines();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[5], "      ..< -1.50   100   0.952  " + Bar(44));
  EXPECT_EQ(lines[6], " -1.50..< -1.25     2   0.019  ");
  EXPECT_EQ(lines[7], "       >= -1.25     3   0.029  " + Bar(1));
  EXPECT_EQ(lines[8], "Total             105   1.000");
}

TEST_F(FrequencyTablesTest, FiftyClassesReachTheLastCounter) {
  // A fraction above 50 is cut off like any other: still 50 classes.
  for (double classes : {50.0, 50.5, 50.99}) {
    SCOPED_TRACE(classes);
    FreqTables.clear();
    StandardOutputFile.Close();
    StandardOutputFile.Rewrite();
    std::vector<int> counts(50, 0);
    counts[49] = 7;
    FrequencyTable& t = Table(1, "V");
    SetCounts(t, 0, 1, counts);
    t.Classes = classes;
    Script("input 1\nok\nok\ninput 0\n");
    FrequencyTables();
    const auto lines = FileLines();
    // Fifty classes plus seven fixed lines. Entry 54 is the last class, starting at 0 + 48 * 1 =
    // 48, and it holds counter 50.
    ASSERT_EQ(lines.size(), 5u + 50u + 2u);
    EXPECT_EQ(lines[54], "       >= 48.00     7   1.000  " + Bar(44));
  }
}

TEST_F(FrequencyTablesTest, TablesOutsideTwoToFiftyClassesAreRefused) {
  // 1.99 cuts to 1, 51 exceeds the limit, and NaN and negatives are refused too, so only the
  // warning and the next question follow.
  for (double classes : {1.0, 1.99, 51.0, -3.0, std::nan("")}) {
    SCOPED_TRACE(classes);
    FreqTables.clear();
    FrequencyTable& t = Table(1, "V");
    SetCounts(t, 0, 1, {5, 5});
    t.Classes = classes;
    Script("input 1\nok\ninput 0\n");
    FrequencyTables();
    const auto asked = Asked(Transcript());
    // The three entries are the question, the warning, and the question answered 0.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].rfind("message-box|Warning|Table 1 has ", 0), 0u) << asked[1];
    EXPECT_NE(asked[1].find("a table has 2 to 50 classes"), std::string::npos);
    EXPECT_TRUE(FileLines().empty());
  }
}

}  // namespace
}  // namespace tarven
