#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "platform/script/ScriptedUser.h"
#include "support/TestSupport.h"

using namespace tarven;

namespace {

InteractionInfo Info(Interaction kind, MessageButtons buttons = MessageButtons::OK,
                     std::vector<int> codes = {}) {
  InteractionInfo i;
  i.kind = kind;
  i.buttons = buttons;
  i.codes = std::move(codes);
  return i;
}

InteractionInfo Input(const std::string& def = "   1000") {
  InteractionInfo i = Info(Interaction::InputBox);
  i.caption = "Confirm or modify:";
  i.message = "RABBITS INITIAL";
  i.defaultText = def;
  return i;
}

}  // namespace

TEST(ScriptedUser, AnswersInOrderSkippingCommentsAndBlankLines) {
  auto u = ScriptedUser::fromText("# start\n\nok\ninput  12 \ninput\nmenu 3\n");
  auto a = u->answerFor(Info(Interaction::StatusOK));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, Answer::Kind::OK);
  a = u->answerFor(Input());
  EXPECT_EQ(a->text, " 12 ");  // blanks kept
  a = u->answerFor(Input());
  EXPECT_EQ(a->text, "");
  InteractionInfo menu = Info(Interaction::PopupMenu, MessageButtons::OK, {1, 2, 3});
  EXPECT_EQ(u->answerFor(menu)->code, 3);
  EXPECT_FALSE(u->answerFor(Info(Interaction::StatusOK)));
}

TEST(ScriptedUser, MismatchNamesTheLineAndTheWait) {
  auto u = ScriptedUser::fromText("ok\nmenu 3\n");
  u->answerFor(Info(Interaction::StatusOK));
  try {
    u->answerFor(Input());
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("line 2"), std::string::npos) << m;
    EXPECT_NE(m.find("input-box"), std::string::npos) << m;
  }
}

TEST(ScriptedUser, RejectsMalformedLinesWhenRead) {
  for (const char* bad :
       {"menu x", "save 66666666666666 x.bmp", "expose 151", "color 1 2", "interrupt -1 T",
        "interrupt 3 Q", "frobnicate", "continue sometimes", "ok now",
        // No place: blanks where it would be.
        "      at            h", "at  ok", "at  "}) {
    EXPECT_TRUE(tarven::testing::ThrowsWith<ScriptError>([&] { ScriptedUser::fromText(bad); },
                                                         "script line 1: "))
        << bad;
  }
}

TEST(ScriptedUser, DefaultsAndWaitsWithoutThem) {
  EXPECT_EQ(ScriptedUser::defaultAnswer(Input("   750")).text, "   750");
  InteractionInfo yesNo = Info(Interaction::MessageBox, MessageButtons::YesNo);
  EXPECT_EQ(ScriptedUser::defaultAnswer(yesNo).kind, Answer::Kind::Yes);
  InteractionInfo retry = Info(Interaction::MessageBox, MessageButtons::CancelRetry);
  EXPECT_EQ(ScriptedUser::defaultAnswer(retry).kind, Answer::Kind::Cancel);
  EXPECT_TRUE(tarven::testing::ThrowsWith<ScriptError>(
      [] { ScriptedUser::defaultAnswer(Info(Interaction::PopupMenu)); },
      "waits at a popup-menu, which has no default answer"));
}

// An input box that asks again with the text it refused, with only the
// error box between, has no default left: the script that ran out there
// ends with a clear error instead of going round for ever.
TEST(ScriptedUser, ARefusedDefaultIsNoDefault) {
  auto u = ScriptedUser::fromText("input abc\n");
  InteractionInfo first = Input("1000");
  ASSERT_EQ(u->answerFor(first)->text, "abc");
  InteractionInfo again = Input("abc");
  again.caption = "Confirm or change data";
  InteractionInfo error = Info(Interaction::MessageBox);
  EXPECT_FALSE(u->answerFor(error));
  u->defaultFor(error);
  EXPECT_FALSE(u->answerFor(again));
  EXPECT_EQ(u->defaultFor(again).text, "abc");
  EXPECT_FALSE(u->answerFor(error));
  u->defaultFor(error);
  EXPECT_FALSE(u->answerFor(again));
  EXPECT_TRUE(tarven::testing::ThrowsWith<ScriptError>(
      [&] { u->defaultFor(again); },
      "whose shown text \"abc\" was refused: it has no default answer"));

  // The same box after any other wait (a new replication's prompts) keeps
  // its default.
  auto v = ScriptedUser::fromText("");
  for (int round = 0; round < 3; ++round) {
    EXPECT_FALSE(v->answerFor(Input("1000")));
    EXPECT_EQ(v->defaultFor(Input("1000")).text, "1000");
    EXPECT_FALSE(v->answerFor(Info(Interaction::StatusOK)));
    v->defaultFor(Info(Interaction::StatusOK));
  }
}

TEST(ScriptedUser, ContinueAutoPressesOkWithoutUsingLines) {
  auto u = ScriptedUser::fromText("continue auto\ninput 5\ncontinue manual\nok\n");
  EXPECT_EQ(u->answerFor(Info(Interaction::StatusOK))->kind, Answer::Kind::OK);
  EXPECT_EQ(u->answerFor(Input())->text, "5");
  // manual again: the ok line is needed and used
  EXPECT_TRUE(u->answerFor(Info(Interaction::StatusOK))->fromScript);
  EXPECT_TRUE(u->linesExhausted());
}

TEST(ScriptedUser, InterruptFiresAfterTheNthActivation) {
  auto u = ScriptedUser::fromText("interrupt 3 T\nok\n");
  EXPECT_TRUE(u->deedsDue(PumpPoint::Activation).empty());
  EXPECT_TRUE(u->deedsDue(PumpPoint::Clock).empty());  // clocks do not count
  EXPECT_TRUE(u->deedsDue(PumpPoint::Activation).empty());
  auto due = u->deedsDue(PumpPoint::Activation);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].kind, Deed::Kind::Interrupt);
  EXPECT_EQ(due[0].option, 'T');
}

// Where a deed with a place is done: the passes of message processing that
// come, and the one (counted from 0) where it is due. Drawing passes and
// waits are no points of the run; a count starts with the pass where its
// line is read.
TEST(ScriptedUser, PlacedDeedsAreDoneAtTheirPlace) {
  using P = PumpPoint;
  struct Case {
    const char* line;
    std::vector<P> passes;
    std::size_t dueAt;
  };
  const Case cases[] = {
      {"at 2 close-status", {P::Drawing, P::Clock, P::Drawing, P::Integration}, 3},
      {"at 0 close-status", {P::Drawing}, 0},
      {"at 1+ save 1 x.bmp", {P::Clock, P::Drawing, P::Drawing, P::Wait}, 3},
      {"at 1+ save 1 x.bmp", {P::Clock, P::Drawing, P::Other}, 2},
      {"at 1+ signal 15", {P::Clock, P::Drawing, P::Other}, 1},
      {"at 1+ close-status", {P::Clock, P::Drawing, P::Other}, 1},
      {"at wait console trace save", {P::Clock, P::Activation, P::Drawing, P::Wait}, 3},
      {"interrupt 2 M", {P::Activation, P::Clock, P::Other, P::Activation}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    auto u = ScriptedUser::fromText(c.line);
    for (std::size_t i = 0; i < c.passes.size(); ++i) {
      const auto due = u->deedsDue(c.passes[i], c.passes[i] != P::Drawing);
      EXPECT_EQ(due.size(), i == c.dueAt ? 1u : 0u) << "pass " << i;
      if (!due.empty()) {
        EXPECT_EQ(due[0].placed, std::string(c.line).rfind("at ", 0) == 0);
      }
    }
  }
}

// A transcript is read as the script of its session: each line answers the
// same wait (kind and caption), deeds and settings act, the running option
// goes with its interrupt, and fields with tabs and backslashes come back
// as they were written.
TEST(ScriptedUser, ReadsTheTranscriptItWrote) {
  std::ostringstream written;
  {
    ScriptedUser writer;
    writer.setTranscriptStream(&written);
    Answer typed;
    typed.kind = Answer::Kind::Input;
    typed.text = "a\tb\\c\\t";
    typed.byPerson = true;
    writer.record(Input(), typed);
    writer.recordSetting("screen 640 480");
  }
  const std::string text = "status-ok\tpredprey\tStart\t\tok\tperson\n" + written.str() +
                           "deed\t\t\t\tinterrupt 2 T\tperson\n"
                           "running-options\tRunning options\t\t\toption T\tperson\n"
                           "input-box\tConfirm or modify:\tFOXES   INITIAL\t750\tok\tperson\n";
  auto u = ScriptedUser::fromText(text, "session.txt");
  ASSERT_TRUE(u->screenSize());
  EXPECT_EQ(*u->screenSize(), std::make_pair(640, 480));
  InteractionInfo start = Info(Interaction::StatusOK);
  start.caption = "another name";  // the program's name may differ
  EXPECT_EQ(u->answerFor(start)->kind, Answer::Kind::OK);
  EXPECT_EQ(u->answerFor(Input())->text, "a\tb\\c\\t");
  EXPECT_TRUE(u->deedsDue(PumpPoint::Activation).empty());
  const auto due = u->deedsDue(PumpPoint::Activation);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].option, 'T');
  // The session answered an input box here; the replay meets a message box.
  try {
    u->answerFor(Info(Interaction::MessageBox));
    FAIL() << "no error";
  } catch (const ScriptError& e) {
    EXPECT_NE(std::string(e.what()).find("session.txt line 7"), std::string::npos) << e.what();
  }
  for (const char* bad :
       {"deed\t\t\t\tok\tperson", "running-options\tRunning options\t\t\toption X\tperson",
        "input-box\tConfirm or modify:\tX\t1\tfrobnicate\tperson",
        "input-box\tConfirm or modify:\tX\t1\tinterrupt 2 T\tperson"})
    EXPECT_TRUE(tarven::testing::ThrowsWith<ScriptError>([&] { ScriptedUser::fromText(bad); },
                                                         "script line 1: "))
        << bad;
}

namespace {

using P = PumpPoint;

// A deed done at a pass (counted from 0) of a run's passes.
using DoneAt = std::pair<std::size_t, std::string>;

Deed DeedOf(Deed::Kind kind, char option = ' ', int window = 0) {
  Deed d;
  d.kind = kind;
  d.option = option;
  d.window = window;
  return d;
}

// A session: the passes of message processing, and a person's deeds written
// where they were done. Returns the transcript.
std::string Session(const std::vector<P>& passes,
                    const std::vector<std::pair<std::size_t, Deed>>& deeds) {
  ScriptedUser u;
  std::ostringstream out;
  u.setTranscriptStream(&out);
  for (std::size_t i = 0; i < passes.size(); ++i) {
    PassScope pass(u, passes[i]);
    for (const auto& [at, deed] : deeds)
      if (at == i) u.recordDeed(deed);
  }
  return out.str();
}

// Its replay over the same passes: where each deed is done, and (given
// `written`) the transcript the replay writes, as the platforms write each
// deed they do.
std::vector<DoneAt> Replay(const std::string& transcript, const std::vector<P>& passes,
                           std::string* written = nullptr) {
  auto u = ScriptedUser::fromText(transcript, "session.txt");
  std::ostringstream out;
  if (written) u->setTranscriptStream(&out);
  std::vector<DoneAt> done;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    PassScope pass(*u, passes[i]);
    for (const Deed& d : u->deedsDue(passes[i], passes[i] != P::Drawing)) {
      if (written) u->recordDeed(d);
      done.push_back({i, describeDeed(d)});
    }
  }
  if (written) *written = out.str();
  return done;
}

}  // namespace

// What a session writes is where a replay does it: a deed at the poll
// where the line before was done, a deed in the middle of a drawing, and
// the deeds after it, each at the pass of the session.
TEST(ScriptedUser, AReplayDoesEachDeedAtThePassWhereTheSessionDidIt) {
  const Deed expose = DeedOf(Deed::Kind::Expose, ' ', 1);
  const Deed ok = DeedOf(Deed::Kind::PressOk);
  const Deed close = DeedOf(Deed::Kind::CloseStatus);
  const Deed interrupt = DeedOf(Deed::Kind::Interrupt, 'M');
  struct Case {
    const char* what;
    std::vector<P> passes;
    std::vector<std::pair<std::size_t, Deed>> deeds;
  };
  const Case cases[] = {
      {"an Interrupt taken at the poll of a repaint",
       {P::Activation, P::Clock, P::Activation, P::Activation},
       {{2, expose}, {2, interrupt}}},
      {"an Interrupt at the next activation after a repaint",
       {P::Activation, P::Activation, P::Clock, P::Activation},
       {{1, expose}, {3, interrupt}}},
      {"a deed in a drawing, then one at a later point",
       {P::Clock, P::Drawing, P::Drawing, P::Clock, P::Other, P::Clock, P::Clock},
       {{2, ok}, {5, close}}},
      {"two deeds in one drawing, then one at the next point",
       {P::Clock, P::Drawing, P::Drawing, P::Other, P::Clock},
       {{1, ok}, {2, ok}, {4, expose}}},
      {"a deed in a drawing, a wait, then an Interrupt",
       {P::Activation, P::Drawing, P::Wait, P::Activation, P::Activation},
       {{1, ok}, {4, interrupt}}},
      {"an Interrupt clicked at a wait, closed unanswered, then OK at its wait",
       {P::Wait, P::Wait, P::Wait},
       {{0, DeedOf(Deed::Kind::Interrupt, 'X')}, {1, ok}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string transcript = Session(c.passes, c.deeds);
    std::vector<DoneAt> expected;
    for (const auto& [at, deed] : c.deeds) {
      // A deed in a drawing is done at the first point after it.
      std::size_t pass = at;
      while (c.passes[pass] == P::Drawing) ++pass;
      expected.push_back({pass, describeDeed(deed)});
    }
    std::string written;
    EXPECT_EQ(::testing::PrintToString(Replay(transcript, c.passes, &written)),
              ::testing::PrintToString(expected))
        << transcript;
    // The replay writes each deed where the session wrote it (its own lines
    // the source).
    auto withoutSources = [](const std::string& text) {
      std::string out;
      std::istringstream lines(text);
      for (std::string l; std::getline(lines, l);)
        out += (l.rfind("#@", 0) == 0 ? l : l.substr(0, l.rfind('\t'))) + "\n";
      return out;
    };
    EXPECT_EQ(withoutSources(written), withoutSources(transcript));
  }
}

// Each line carries where the run was; a replay elsewhere is refused at the
// first line it reaches somewhere else, with one message naming the line.
TEST(ScriptedUser, AReplayThatDepartsFromTheSessionSaysWhereAndStops) {
  const std::string transcript =
      Session({P::Clock, P::Clock, P::Other, P::Activation},
              {{2, DeedOf(Deed::Kind::Expose, ' ', 1)}, {3, DeedOf(Deed::Kind::Interrupt, 'T')}});
  EXPECT_NE(transcript.find("deed\t\t\t\tat 3 expose 1\tperson\n#@ event 2 time 0 activations 0\n"),
            std::string::npos)
      << transcript;
  // The same points, but one event fewer before the repaint.
  try {
    Replay(transcript, {P::Clock, P::Other, P::Other, P::Activation});
    FAIL() << "no departure";
  } catch (const ScriptError& e) {
    EXPECT_EQ(std::string(e.what()),
              "the replay departs from the session at transcript line 1: the session was at "
              "event 2, time 0; the replay is at event 1, time 0");
  }
  // Without its checkpoints the transcript replays as a hand-written script.
  std::string bare;
  std::istringstream lines(transcript);
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("#@", 0) != 0) bare += l + "\n";
  EXPECT_EQ(Replay(bare, {P::Clock, P::Other, P::Other, P::Activation}).size(), 2u);
}

// A person's Interrupt whose running options were closed with the close
// box holds the run; what the person does then is done at its wait.
TEST(ScriptedUser, AnInterruptClosedUnansweredAndTheDeedsOfItsWaitReadBack) {
  const std::string transcript = Session({P::Activation, P::Activation, P::Wait, P::Wait},
                                         {{1, DeedOf(Deed::Kind::Interrupt, 'X')},
                                          {2, DeedOf(Deed::Kind::PressOk)},
                                          {3, [] {
                                             Deed d = DeedOf(Deed::Kind::Interrupt, 'M');
                                             d.placed = true;
                                             return d;
                                           }()}});
  EXPECT_NE(transcript.find("interrupt 2 X\tperson"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("at wait press-ok\tperson"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("at wait interrupt M\tperson"), std::string::npos) << transcript;
  EXPECT_EQ(::testing::PrintToString(
                Replay(transcript, {P::Activation, P::Activation, P::Wait, P::Wait})),
            ::testing::PrintToString(
                std::vector<DoneAt>{{1, "interrupt X"}, {2, "press-ok"}, {2, "interrupt M"}}));
  for (const char* bad : {"at wait interrupt", "at wait interrupt Q", "at 2 interrupt 3 M"})
    EXPECT_TRUE(tarven::testing::ThrowsWith<ScriptError>([&] { ScriptedUser::fromText(bad); },
                                                         "script line 1: "))
        << bad;
}

// A signal from outside is written at the first pass that ends after it
// came, where the run sees it: a wait for the user here, though the program
// passes another point on its way out.
TEST(ScriptedUser, ASignalIsWrittenWhereTheRunSawIt) {
  volatile std::sig_atomic_t signal = 0;
  SetEndSignalFlag(&signal);
  ScriptedUser u;
  std::ostringstream out;
  u.setTranscriptStream(&out);
  { PassScope pass(u, P::Clock); }
  {
    PassScope pass(u, P::Wait);
    signal = 2;
  }
  { PassScope pass(u, P::Other); }
  SetEndSignalFlag(nullptr);
  EXPECT_TRUE(u.signalWritten());
  EXPECT_EQ(out.str(), "deed\t\t\t\tat wait signal 2\tperson\n#@ event 1 time 0 activations 0\n");
}

// A console's text as a person edited it goes to the transcript and back,
// empty lines and blanks kept.
TEST(ScriptedUser, AConsolesEditedTextReadsBack) {
  for (const std::vector<std::string>& lines :
       {std::vector<std::string>{}, {"a"}, {"", " b\t", ""}, {"x", "y"}}) {
    Deed d = DeedOf(Deed::Kind::ConsoleText, ' ', 1);
    d.path = JoinConsoleLines(lines);
    const std::string transcript = Session({P::Wait}, {{0, d}});
    auto u = ScriptedUser::fromText(transcript);
    PassScope pass(*u, P::Wait);
    const auto due = u->deedsDue(P::Wait);
    ASSERT_EQ(due.size(), 1u) << transcript;
    EXPECT_EQ(due[0].kind, Deed::Kind::ConsoleText);
    EXPECT_EQ(due[0].window, 1);
    EXPECT_EQ(SplitConsoleText(due[0].path), lines) << transcript;
  }
}

TEST(ScriptedUser, DeedsOnPicturesWaitUntilNoneIsHalfDrawnAndKeepTheirOrder) {
  auto u = ScriptedUser::fromText("console trace close\nsave 1 a.bmp\nclose-status\nok\n");
  // Inside a drawing: the deed before the save is due, the save and the
  // deed after it wait.
  auto due = u->deedsDue(PumpPoint::Drawing, false);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].kind, Deed::Kind::Console);
  EXPECT_TRUE(u->deedsDue(PumpPoint::Other, false).empty());
  // The answer after the deeds is not held back by them.
  EXPECT_TRUE(u->answerFor(Info(Interaction::MessageBox)).has_value());
  due = u->deedsDue(PumpPoint::Clock, true);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].kind, Deed::Kind::SaveGraphic);
  EXPECT_EQ(due[0].path, "a.bmp");
  EXPECT_EQ(due[1].kind, Deed::Kind::CloseStatus);
  EXPECT_TRUE(u->deedsDue(PumpPoint::Clock, true).empty());
}

// The user's documentation lists every verb a script may use, and no other,
// and every kind of line the transcript writes.
TEST(ScriptedUser, TheDocumentationListsExactlyTheVerbsAndKinds) {
  std::ifstream in(std::string(TESTS_SOURCE_DIR) + "/../docs/scripted-user.md");
  ASSERT_TRUE(in) << "docs/scripted-user.md";
  const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The first word of every `...` in the first cell of a table row.
  std::set<std::string> documented;
  std::istringstream lines(doc);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("| `", 0) != 0) continue;
    const std::string cell = line.substr(1, line.find('|', 1) - 1);
    for (std::size_t at = cell.find('`'); at != std::string::npos;) {
      const std::size_t close = cell.find('`', at + 1);
      if (close == std::string::npos) break;
      const std::string code = cell.substr(at + 1, close - at - 1);
      documented.insert(code.substr(0, code.find(' ')));
      at = cell.find('`', close + 1);
    }
  }
  std::set<std::string> verbs;
  for (const ScriptVerb& v : ScriptVerbs()) verbs.insert(v.name);
  EXPECT_EQ(documented, verbs);
  for (Interaction kind : Interactions())
    EXPECT_NE(doc.find(std::string("`") + interactionName(kind) + "`"), std::string::npos)
        << interactionName(kind);
}
