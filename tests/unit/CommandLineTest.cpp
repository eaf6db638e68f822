#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarven;

namespace {

using Action = CommandLine::Action;

// The fields a run takes from the command line, in one line for comparing.
std::string Fields(const CommandLine& c) {
  std::string s = c.headless ? "headless" : "-";
  s += " script=" + c.script + " transcript=" + c.transcript + " batch=" + c.batchDir +
       " record=" + c.record + " words=";
  for (const auto& w : c.positional) s += "[" + w + "]";
  return s;
}

TEST(CommandLine, AcceptsWhatGnuProgramsAccept) {
  struct Case {
    std::vector<std::string> args;
    std::string fields;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {{}, "- script= transcript= batch= record= words="},
      {{"--headless", "--script", "a b.txt"}, "headless script=a b.txt transcript= batch= record= words="},
      {{"--script=s.txt", "--transcript=t.txt", "--record=r.dat"},
       "- script=s.txt transcript=t.txt batch= record=r.dat words="},
      // A value may itself hold "=" or begin with a dash.
      {{"--batch=out=1", "--record", "-r.dat"}, "- script= transcript= batch=out=1 record=-r.dat words="},
      // Unambiguous abbreviations; the last of a repeated option wins.
      {{"--head", "--scr", "a", "--script=b", "--trans=t"},
       "headless script=b transcript=t batch= record= words="},
      // The switch, before, after or between the options.
      {{"/so"}, "- script= transcript= batch= record= words=[/so]"},
      {{"/SO", "--headless"}, "headless script= transcript= batch= record= words=[/SO]"},
      {{"--headless", "/so", "--record", "r"}, "headless script= transcript= batch= record=r words=[/so]"},
      // Whatever begins with the switch, and six characters ending with it.
      {{"/sofa"}, "- script= transcript= batch= record= words=[/sofa]"},
      {{"abc/SO"}, "- script= transcript= batch= record= words=[abc/SO]"},
      // After "--" every word is a word, even one that looks like an option.
      {{"--headless", "--", "/so"}, "headless script= transcript= batch= record= words=[/so]"},
      // Qt's own choice of platform is Qt's.
      {{"-platform", "xcb", "/so"}, "- script= transcript= batch= record= words=[/so]"},
      // Other words are kept for the run time, which ignores them: only the
      // first word can carry the switch, and only in lower or upper case.
      {{"-", "run"}, "- script= transcript= batch= record= words=[-][run]"},
      {{"/So", "ab/so"}, "- script= transcript= batch= record= words=[/So][ab/so]"},
      {{"--headless", "--", "--help"}, "headless script= transcript= batch= record= words=[--help]"},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::vector<std::string> args = {"predprey"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CommandLine parsed = ParseCommandLine(args);
    EXPECT_EQ(parsed.action, Action::Run) << parsed.error;
    EXPECT_EQ(Fields(parsed), c.fields);
  }
}

TEST(CommandLine, HelpAndVersionWinOverWhatFollows) {
  struct Case {
    std::vector<std::string> args;
    Action action;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {{"-h"}, Action::Help},         {{"--help"}, Action::Help},
      {{"--hel"}, Action::Help},       {{"--headless", "-h", "-x"}, Action::Help},
      {{"-hx"}, Action::Help},        {{"--version"}, Action::Version},
      {{"--v", "nonsense"}, Action::Version},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::vector<std::string> args = {"predprey"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(ParseCommandLine(args).action, c.action) << c.args[0];
  }
}

TEST(CommandLine, RefusesWhatItDoesNotKnowAndSaysWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {{"--nonsense"}, "unknown option --nonsense"},
      {{"--nonsense=1"}, "unknown option --nonsense"},
      {{"-x"}, "unknown option -x"},
      {{"-xh"}, "unknown option -x"},
      {{"--h"}, "ambiguous option --h (--headless, --help)"},
      {{"--headless=yes"}, "option --headless takes no value"},
      {{"--version=2"}, "option --version takes no value"},
      {{"--script"}, "--script needs a value"},
      {{"--headless", "--batch"}, "--batch needs a value"},
      // An empty value would silently turn the option off.
      {{"--transcript="}, "--transcript needs a value"},
      {{"--record", ""}, "--record needs a value"},
      {{"--headless", "-platform"}, "-platform needs a value"},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::vector<std::string> args = {"predprey"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    CommandLine parsed = ParseCommandLine(args);
    EXPECT_EQ(parsed.action, Action::Error) << c.args[0];
    EXPECT_EQ(parsed.error, c.error);
  }
}

TEST(CommandLine, EachParseStartsAfresh) {
  // getopt keeps its place in globals, even inside a group of short options.
  EXPECT_EQ(ParseCommandLine({"predprey", "-xh"}).error, "unknown option -x");
  CommandLine c = ParseCommandLine({"predprey", "--headless"});
  EXPECT_EQ(c.action, Action::Run) << c.error;
  EXPECT_TRUE(c.headless);
  EXPECT_EQ(ParseCommandLine({"predprey"}).action, Action::Run);
}

}  // namespace
