#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "graphics/GraphicWindows.h"
#include "graphics/GraphicsDialog.h"
#include "graphics/Plotter.h"
#include "interaction/StatusWindow.h"
#include "platform/script/ScriptedUser.h"
#include "support/TestSupport.h"

using namespace tarven;
using namespace tarven::testing;

namespace {

// A headless platform that lets the test look at the program at every wait.
class ObservingPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  void waitForEvents(WaitKind kind) override {
    if (onWait) onWait(kind);
    HeadlessPlatform::waitForEvents(kind);
  }
  std::function<void(WaitKind)> onWait;
};

// A graph as it is shown for the last time, at its "Continue".
struct ClosedGraph {
  int number = 0;
  char kind = 0;
  int numVars = 0;
  std::string caption;
  TDatosGrafico::PerVar<std::string> names;
  TDatosGrafico::PerVar<double> min, max;
  TDatosGrafico::PerVar<Colour> colour;
  TDatosGrafico::PerVar<std::int32_t> width;
  Colour back = 0;
  std::vector<std::vector<double>> points;
  ConsoleGeometry window;
  int aquaPixels = 0, greenPixels = 0;  // in the window's picture
  std::vector<Colour> picture;          // row by row
  int Pixels(Colour c) const {
    return static_cast<int>(std::count(picture.begin(), picture.end(), c));
  }
};

// The dialog's controls at a wait of the dialog.
struct DialogState {
  std::vector<std::string> dependents;
  bool newGraphic = false, apply = false, drop = false;
  std::string cell[3][3];  // grid 1, rows 1..2 (index 1, 2), columns 0..2; [0]: grid 2
  std::string height, width;
};

class GraphicsDialogTest : public RunTimeTest {
 protected:
  // Runs the dialog with the scripted user's `script`.
  void Run(const std::string& script) {
    auto user = ScriptedUser::fromText(script, "test script");
    transcript_.str("");
    user->setTranscriptStream(&transcript_);
    auto p = std::make_unique<ObservingPlatform>(std::move(user));
    p->onWait = [this](WaitKind kind) { Observe(kind); };
    platform_ = p.get();
    setPlatform(std::move(p));
    CreateStatusWindows();
    GraphicsDialog();
  }

  HeadlessGraphicsDialog& View() { return platform_->graphicsDialog(); }

  void Observe(WaitKind kind) {
    if (kind == WaitKind::GraphicsDialog) {
      DialogState s;
      s.dependents = View().dependents();
      s.newGraphic = View().buttonEnabled(DialogButton::NewGraphic);
      s.apply = View().buttonEnabled(DialogButton::Apply);
      s.drop = View().buttonEnabled(DialogButton::Drop);
      for (int row = 1; row <= 2; ++row)
        for (int col = 0; col <= 2; ++col) s.cell[row][col] = View().cell(1, col, row);
      s.cell[0][0] = View().cell(2, 0, 0);
      s.cell[0][1] = View().cell(2, 1, 0);
      s.height = View().editText(2);
      s.width = View().editText(3);
      states_.push_back(s);
    }
    if (kind == WaitKind::StatusOK && platform_->statusMessage() == "Continue") {
      // The graph being closed: the highest slot still holding a record.
      for (int i = GraphCount; i >= 1; --i) {
        if (!Graphs[i] || Graphs[i]->Phase != GraphPhase::Closed) continue;
        const TDatosGrafico& g = *Graphs[i];
        ClosedGraph c;
        c.number = i;
        c.kind = g.Kind;
        c.numVars = g.NumVars;
        c.caption = g.Caption;
        c.names = g.VarName;
        c.min = g.VarMin;
        c.max = g.VarMax;
        c.colour = g.VarColor;
        c.width = g.LineWidth;
        c.back = g.BackColor;
        if (g.Points)
          for (std::size_t p = 0; p < g.Points->size(); ++p)
            c.points.emplace_back((*g.Points)[p], (*g.Points)[p] + g.Points->valuesPerPoint());
        const int handle = GraphicWindowHandle(g.WindowNo);
        c.window = platform_->graphicWindows().geometry(handle);
        const GraphicSurface& picture = platform_->graphicWindows().surface(handle);
        for (int y = 0; y < picture.height(); ++y)
          for (int x = 0; x < picture.width(); ++x) {
            c.aquaPixels += picture.pixel(x, y) == RGB(0, 255, 255);
            c.greenPixels += picture.pixel(x, y) == RGB(0, 128, 0);
            c.picture.push_back(picture.pixel(x, y));
          }
        closed_.push_back(c);
        break;
      }
    }
  }

  // The texts of the message boxes shown, in order.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& e : ParseTranscript(Transcript()))
      if (e.kind == "message-box") out.push_back(e.message);
    return out;
  }
  int Count(const std::string& kind, const std::string& text = "") const {
    int n = 0;
    for (const auto& line : Transcript())
      n += line.rfind(kind + "\t", 0) == 0 && line.find(text) != std::string::npos;
    return n;
  }
  // The state at the wait that the script line `line` answers.
  const DialogState& Before(const std::string& script, const std::string& line) const {
    std::istringstream in(script);
    std::string l;
    std::size_t index = 0;
    while (std::getline(in, l)) {
      if (l.rfind("dialog ", 0) != 0) continue;
      if (l == line) break;
      ++index;
    }
    EXPECT_LT(index, states_.size()) << line;
    return states_.at(index);
  }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  // TIME, RABBITS, FOXES and `rows` rows: TIME = i, RABBITS = 1000 + 10 i,
  // FOXES = 500 - i for i = 1..rows, each row on a line of its own.
  void WriteExample(int rows = 101) {
    std::string text = "TIME\r\nRABBITS\r\nFOXES\r\n#\r\n";
    for (int i = 1; i <= rows; ++i)
      text += std::to_string(i) + " " + std::to_string(1000 + 10 * i) + " " +
              std::to_string(500 - i) + "\r\n";
    Write("data.txt", text);
  }

  std::vector<DialogState> states_;
  std::vector<ClosedGraph> closed_;
};

const Colour Aqua = RGB(0, 255, 255), Green = RGB(0, 128, 0), White = RGB(255, 255, 255),
             Black = RGB(0, 0, 0);

TEST_F(GraphicsDialogTest, DrawsEveryRowOfTheFileAndClosesTheGraphAfterContinue) {
  WriteExample();
  // The model's two graph slots exist (emptied) and its settings differ.
  GraphCount = 2;
  FixedGraphSize = false;
  GraphWindowWidth = 640;
  GraphWindowHeight = 480;
  const std::string script =
      "file data.txt\n"
      "dialog select RABBITS FOXES\n"
      "dialog add\n"
      "dialog accept\n"
      "dialog apply\n"
      "dialog finish\n"
      "ok\n"   // Closing Graphics
      "ok\n";  // Continue
  Run(script);

  EXPECT_EQ(View().dataLinesText(), "Number of Data lines 100");
  // Before Add: New Graphic and Drop disabled, the sizes offered are 400.
  const DialogState& start = Before(script, "dialog add");
  EXPECT_FALSE(start.newGraphic);
  EXPECT_FALSE(start.drop);
  EXPECT_EQ(start.height, "400");
  EXPECT_EQ(start.width, "400");
  // After Accept: the ranges offered are the file's.
  const DialogState& accepted = Before(script, "dialog apply");
  EXPECT_EQ(accepted.dependents, (std::vector<std::string>{"RABBITS  ", "FOXES  "}));
  EXPECT_EQ(accepted.cell[1][0], "1010");
  EXPECT_EQ(accepted.cell[1][1], "2010");
  EXPECT_EQ(accepted.cell[1][2], "1");
  EXPECT_EQ(accepted.cell[2][0], "399");
  EXPECT_EQ(accepted.cell[0][0], "1");
  EXPECT_EQ(accepted.cell[0][1], "101");
  EXPECT_TRUE(accepted.apply);
  EXPECT_TRUE(Before(script, "dialog finish").newGraphic);

  ASSERT_EQ(closed_.size(), 1u);
  const ClosedGraph& g = closed_[0];
  EXPECT_EQ(g.kind, 'X');
  EXPECT_EQ(g.numVars, 3);
  EXPECT_EQ(g.caption, "Graphic 1");
  EXPECT_EQ(g.names[1], "TIME");
  EXPECT_EQ(g.names[2], "RABBITS");
  EXPECT_EQ(g.names[3], "FOXES");
  EXPECT_EQ(g.colour[1], White);
  EXPECT_EQ(g.colour[2], Aqua);
  EXPECT_EQ(g.colour[3], Green);
  EXPECT_EQ(g.back, Black);
  EXPECT_EQ(g.width[2], 1);
  EXPECT_EQ(g.min[1], 1);
  EXPECT_EQ(g.max[1], 101);
  // Rows 1 to 100 were plotted: the first at Apply, the rest after Finish.
  ASSERT_EQ(g.points.size(), 100u);
  EXPECT_EQ(g.points.front()[0], 1);
  EXPECT_EQ(g.points.back()[0], 100);
  EXPECT_EQ(g.points.back()[1], 2000);
  EXPECT_EQ(g.points.back()[2], 400);
  EXPECT_EQ(g.window.width, 400);
  EXPECT_EQ(g.window.height, 400);
  // Both curves are drawn across the plot: RABBITS in aqua, FOXES in green.
  EXPECT_GT(g.aquaPixels, 200);
  EXPECT_GT(g.greenPixels, 200);
  EXPECT_EQ(Count("status-ok", "Closing Graphics"), 1);

  // Afterwards: the settings are back, the graphs gone, the dialog closed.
  EXPECT_EQ(GraphCount, 2);
  EXPECT_FALSE(FixedGraphSize);
  EXPECT_EQ(GraphWindowWidth, 640);
  EXPECT_EQ(GraphWindowHeight, 480);
  for (int i = 1; i <= 3; ++i) EXPECT_FALSE(Graphs[i]) << i;
  EXPECT_EQ(platform_->graphicWindows().count(), 0);
  EXPECT_FALSE(View().visible());
  EXPECT_TRUE(View().fileVariables().empty());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(GraphicsDialogTest, ASecondGraphWithNewGraphicKeepsTheBackgroundButNotTheCurveColours) {
  WriteExample();
  Run("file data.txt\n"
      "dialog color 16\n"
      "color 10 20 30\n"
      "dialog independent RABBITS\n"
      "dialog select FOXES\n"
      "dialog add\n"
      "dialog accept\n"
      "dialog color 1\n"
      "color 1 2 3\n"
      "dialog color 15\n"
      "cancel\n"
      "dialog color 5\n"  // no fifth dependent variable: no colour dialog
      "dialog caption Foxes against rabbits\n"
      "dialog apply\n"
      "dialog new\n"
      "dialog select TIME RABBITS\n"
      "dialog add\n"
      "dialog accept\n"
      "dialog apply\n"
      "dialog finish\n"
      "ok\nok\nok\n");
  EXPECT_EQ(Count("color-dialog"), 3);  // squares 16, 1 and 15; none for square 5
  ASSERT_EQ(closed_.size(), 2u);
  // The last graph is closed first.
  const ClosedGraph& second = closed_[0];
  const ClosedGraph& first = closed_[1];
  EXPECT_EQ(first.number, 1);
  EXPECT_EQ(first.caption, "Foxes against rabbits");
  EXPECT_EQ(first.names[1], "RABBITS");
  EXPECT_EQ(first.names[2], "FOXES");
  EXPECT_EQ(first.colour[2], RGB(1, 2, 3));
  EXPECT_EQ(first.colour[1], White);
  EXPECT_EQ(first.back, RGB(10, 20, 30));
  EXPECT_EQ(first.min[1], 1010);  // the range of RABBITS on the x axis
  ASSERT_EQ(first.points.size(), 100u);
  EXPECT_EQ(first.points[9][0], 1100);  // x: RABBITS of row 10
  EXPECT_EQ(first.points[9][1], 490);   // FOXES of row 10

  EXPECT_EQ(second.number, 2);
  EXPECT_EQ(second.caption, "Graphic 2");
  EXPECT_EQ(second.names[1], "TIME");
  EXPECT_EQ(second.names[2], "TIME");
  EXPECT_EQ(second.names[3], "RABBITS");
  EXPECT_EQ(second.back, RGB(10, 20, 30));
  EXPECT_EQ(second.colour[2], Aqua);
  EXPECT_EQ(second.points.size(), 100u);
}

TEST_F(GraphicsDialogTest, FinishBeforeTheLastApplyKeepsOnlyTheFirstRow) {
  WriteExample();
  Run("file data.txt\n"
      "dialog select FOXES\n"
      "dialog add\n"
      "dialog accept\n"
      "dialog apply\n"
      "dialog new\n"
      "dialog select RABBITS\n"
      "dialog add\n"
      "dialog accept\n"
      "dialog finish\n"
      "ok\nok\n");
  // Graph 2 never had a window; graph 1 shows its single point.
  ASSERT_EQ(closed_.size(), 1u);
  EXPECT_EQ(closed_[0].number, 1);
  EXPECT_EQ(closed_[0].points.size(), 1u);
  EXPECT_EQ(GraphCount, 0);
}

TEST_F(GraphicsDialogTest, RangesCanBeWidenedButNeverNarrowed) {
  WriteExample();
  const std::string script =
      "file data.txt\n"
      "dialog select RABBITS\n"
      "dialog add\n"
      "dialog accept\n"
      "dialog cell 1 0 500\n"   // below the file's 1010: widened
      "dialog cell 1 0 2000\n"  // above the current minimum: refused
      "ok\n"
      "dialog cell 1 1 abc\n"
      "ok\n"
      "dialog cell 1 1 1e4\n"
      "dialog range 0 5\n"  // TIME's minimum is 1
      "ok\n"
      "dialog range 1 1000\n"
      "dialog cell 3 0 7\n"  // a row without a variable: blank again, no message
      "dialog apply\n"
      "dialog finish\n"
      "ok\nok\n";
  Run(script);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Minimum > current minimum", "Invalid number",
                                                  "Minimum > current minimum"}));
  EXPECT_EQ(Before(script, "dialog cell 1 1 abc").cell[1][0], "500");  // reset to the minimum
  EXPECT_EQ(Before(script, "dialog cell 1 1 1e4").cell[1][1], "2010");
  const DialogState& before = Before(script, "dialog apply");
  EXPECT_EQ(before.cell[1][1], "10000");
  EXPECT_EQ(before.cell[0][0], "1");
  EXPECT_EQ(before.cell[0][1], "1000");
  EXPECT_EQ(View().cell(1, 0, 3), " ");
  ASSERT_EQ(closed_.size(), 1u);
  EXPECT_EQ(closed_[0].min[2], 500);
  EXPECT_EQ(closed_[0].max[2], 10000);
  EXPECT_EQ(closed_[0].min[1], 1);
  EXPECT_EQ(closed_[0].max[1], 1000);
}

TEST_F(GraphicsDialogTest, LineWidthMustBeAWholeNumberFromOneToFour) {
  WriteExample(3);
  const std::string script =
      "file data.txt\n"
      "dialog select RABBITS FOXES\n"
      "dialog add\n"
      "dialog accept\n"
      "dialog cell 2 2 3\n"
      "dialog cell 2 2 0\n"
      "ok\n"
      "dialog cell 2 2 5\n"
      "ok\n"
      "dialog cell 2 2 2.5\n"
      "ok\n"
      "dialog apply\n"
      "dialog finish\n"
      "ok\nok\n";
  Run(script);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Line with must be 1..4",
                                                  "Line with must be 1..4", "Invalid number"}));
  // Each refusal shows the width the curve keeps.
  EXPECT_EQ(Before(script, "dialog apply").cell[2][2], "3");
  ASSERT_EQ(closed_.size(), 1u);
  EXPECT_EQ(closed_[0].width[3], 3);  // FOXES, row 2
  EXPECT_EQ(closed_[0].width[2], 1);
}

TEST_F(GraphicsDialogTest, FifteenDependentVariablesAreRefusedUntilOneIsDropped) {
  std::string names, row1, row2;
  for (int i = 1; i <= 15; ++i) names += "V" + std::to_string(i) + "\n";
  for (int i = 0; i < 15; ++i)
    row1 += std::to_string(i) + " ", row2 += std::to_string(i + 100) + " ";
  Write("wide.txt", names + "#\n" + row1 + "\n" + row2 + "\n");
  const std::string script =
      "file wide.txt\n"
      "dialog select V1 V2 V3 V4 V5 V6 V7 V8 V9 V10 V11 V12 V13 V14 V15\n"
      "dialog add\n"
      "dialog accept\n"
      "ok\n"
      "dialog drop\n"     // nothing selected: the request waits
      "dialog pick V3\n"  // ... and removes V3 at once
      "dialog accept\n"
      "dialog apply\n"
      "dialog finish\n"
      "ok\nok\n";
  Run(script);
  EXPECT_EQ(Messages(), std::vector<std::string>{"More than 14 dependent variables"});
  EXPECT_EQ(Before(script, "dialog pick V3").dependents.size(), 15u);
  EXPECT_EQ(Before(script, "dialog accept").dependents.size(), 15u);
  ASSERT_EQ(closed_.size(), 1u);
  EXPECT_EQ(closed_[0].numVars, 15);
  EXPECT_EQ(closed_[0].names[2], "V1");
  EXPECT_EQ(closed_[0].names[3], "V2");
  EXPECT_EQ(closed_[0].names[4], "V4");
  EXPECT_EQ(closed_[0].names[15], "V15");
  ASSERT_EQ(closed_[0].points.size(), 1u);  // two rows with a final line break: one data row
  EXPECT_EQ(closed_[0].points[0][3], 3);    // graph variable 4 is V4, file column 4
}

TEST_F(GraphicsDialogTest, AWindowSizeLargerThanTheScreenIsIgnored) {
  WriteExample(3);
  Run("file data.txt\n"
      "dialog height 5000\n"  // the screen is 1024 high
      "dialog width 300\n"
      "dialog height abc\n"
      "dialog height 0\n"
      "dialog select FOXES\n"
      "dialog add\n"
      "dialog accept\n"
      "dialog apply\n"
      "dialog finish\n"
      "ok\nok\n");
  ASSERT_EQ(closed_.size(), 1u);
  EXPECT_EQ(closed_[0].window.width, 300);
  EXPECT_EQ(closed_[0].window.height, 400);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(GraphWindowWidth, 400);  // restored
}

TEST_F(GraphicsDialogTest, AWindowAsLargeAsTheScreenIsTaken) {
  WriteExample(3);
  Run("file data.txt\n"
      "dialog height 1024\n"  // the screen's own height and width
      "dialog width 1280\n"
      "dialog select FOXES\n"
      "dialog add\n"
      "dialog accept\n"
      "dialog apply\n"
      "dialog finish\n"
      "ok\nok\n");
  ASSERT_EQ(closed_.size(), 1u);
  EXPECT_EQ(closed_[0].window.height, 1024);
  EXPECT_EQ(closed_[0].window.width, 1280);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(GraphicsDialogTest, ColoursChosenAfterApplyRedrawTheGraphInThem) {
  // The graph is drawn at Apply; squares clicked afterwards recolour the
  // graph itself, for the rows still to come and the closing redraw.
  WriteExample();
  Run("file data.txt\n"
      "dialog select RABBITS FOXES\n"
      "dialog add\n"
      "dialog accept\n"
      "dialog apply\n"
      "dialog color 1\n"
      "color 255 0 0\n"
      "dialog color 15\n"
      "color 0 0 255\n"
      "dialog color 16\n"
      "color 10 20 30\n"
      "dialog finish\n"
      "ok\nok\n");
  ASSERT_EQ(closed_.size(), 1u);
  const ClosedGraph& g = closed_[0];
  const Colour red = RGB(255, 0, 0), blue = RGB(0, 0, 255), back = RGB(10, 20, 30);
  EXPECT_EQ(g.colour[2], red);
  EXPECT_EQ(g.colour[3], Green);  // FOXES' square was left alone
  EXPECT_EQ(g.colour[1], blue);
  EXPECT_EQ(g.back, back);
  // The picture: RABBITS in red where they were aqua, the x axis blue, the
  // background the one chosen.
  EXPECT_EQ(g.aquaPixels, 0);
  EXPECT_GT(g.Pixels(red), 200);
  EXPECT_GT(g.greenPixels, 200);
  EXPECT_GT(g.Pixels(blue), 100);
  EXPECT_GT(g.Pixels(back), g.Pixels(Black));
}

TEST_F(GraphicsDialogTest, AcceptWithEveryEntryDroppedReturnsToTheChoiceOfVariables) {
  WriteExample(3);
  Run("file data.txt\n"
      "dialog select RABBITS\n"
      "dialog add\n"
      "dialog pick RABBITS\n"
      "dialog drop\n"
      "dialog accept\n"
      "dialog select FOXES\n"
      "dialog add\n"
      "dialog accept\n"
      "dialog apply\n"
      "dialog finish\n"
      "ok\nok\n");
  ASSERT_EQ(closed_.size(), 1u);
  EXPECT_EQ(closed_[0].numVars, 2);
  EXPECT_EQ(closed_[0].names[2], "FOXES");
}

TEST_F(GraphicsDialogTest, OfTwoEqualNamesTheFirstColumnIsRead) {
  Write("twins.txt", "A\nA\n#\n1 2\n3 4\n5 6\n");
  Run("file twins.txt\n"
      "dialog select #2\n"
      "dialog add\n"
      "dialog accept\n"
      "dialog apply\n"
      "dialog finish\n"
      "ok\nok\n");
  ASSERT_EQ(closed_.size(), 1u);
  ASSERT_EQ(closed_[0].points.size(), 2u);
  EXPECT_EQ(closed_[0].points[1][0], 3);
  EXPECT_EQ(closed_[0].points[1][1], 3);  // column 1's value, not column 2's
}

TEST_F(GraphicsDialogTest, EndsWithoutGraphsWhenNothingIsChosen) {
  WriteExample(3);
  const char* scripts[] = {
      "cancel\n",                        // no file
      "file data.txt\ndialog add\n",     // Add with nothing selected
      "file data.txt\ndialog finish\n",  // Finish at once
      "file data.txt\ndialog select TIME\ndialog add\ndialog accept\ndialog finish\n",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    ResetGraphicsState();
    GraphCount = 2;
    closed_.clear();
    Run(script);
    EXPECT_TRUE(closed_.empty());
    EXPECT_EQ(Count("status-ok"), 0);
    EXPECT_EQ(GraphCount, 2);
    EXPECT_FALSE(FixedGraphSize);
    EXPECT_FALSE(Graphs[1]);
    EXPECT_FALSE(View().visible());
    EXPECT_TRUE(platform_->user().exhausted());
  }
}

TEST_F(GraphicsDialogTest, ABadFileIsNamedInAnErrorBoxAndTheDialogEnds) {
  std::string sixteen;
  for (int i = 1; i <= 16; ++i) sixteen += "V" + std::to_string(i) + "\n";
  Write("token.txt", "TIME\nRABBITS\n#\n1 2\n3 x\n");
  Write("names.txt", sixteen + "#\n");
  Write("nohash.txt", "TIME\nRABBITS\n1 2\n");
  Write("long.txt", "TIME\n#\n" + std::string(70, '9') + "\n");
  std::filesystem::create_directory("folder");
  struct Case {
    const char* file;
    std::string message;
  } cases[] = {
      {"token.txt",
       "Invalid number in the data file \"token.txt\", data row 2, column 2 (RABBITS): \"x\""},
      {"names.txt",
       "The data file \"names.txt\" names more than 15 variables before its \"#\" line"},
      {"nohash.txt",
       "The data file \"nohash.txt\" has no line beginning with \"#\" after its variable names"},
      {"long.txt",
       "Number longer than 64 characters in the data file \"long.txt\", data row 1, "
       "column 1 (TIME): \"999999999999999999999999...\""},
      {"folder", "The data file \"folder\" is a folder, not a regular file of numbers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    GraphCount = 2;
    Run(std::string("file ") + c.file + "\nok\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(platform_->user().exhausted());
    EXPECT_EQ(GraphCount, 2);
    EXPECT_FALSE(View().visible());
  }
}

TEST_F(GraphicsDialogTest, AFileThatCannotBeOpenedOffersRetry) {
  WriteExample(3);
  Run("file missing.txt\nretry\nfile missing.txt\ncancel\n");
  EXPECT_EQ(Messages(), std::vector<std::string>(2, "File not found. (Abort or Retry) "));
  EXPECT_EQ(Count("open-dialog"), 2);

  Run("file missing.txt\nretry\nfile data.txt\ndialog finish\n");
  EXPECT_EQ(Messages(), std::vector<std::string>{"File not found. (Abort or Retry) "});
  EXPECT_EQ(View().dataLinesText(), "Number of Data lines 2");
  EXPECT_TRUE(platform_->user().exhausted());
}

TEST_F(GraphicsDialogTest, AfterTooManyGraphicsFinishStillPlotsTheHundredGraphs) {
  WriteExample(3);
  std::string script = "file data.txt\ndialog select RABBITS\n";
  for (int g = 1; g <= 100; ++g) script += "dialog add\ndialog accept\ndialog apply\ndialog new\n";
  script += "dialog add\ndialog accept\nok\n";  // "Too many graphics"
  script += "dialog finish\ncontinue auto\n";
  Run(script);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Too many graphics"});
  const DialogState& after = states_.back();
  EXPECT_FALSE(after.newGraphic);
  EXPECT_FALSE(after.apply);
  ASSERT_EQ(closed_.size(), 100u);
  for (const auto& g : closed_) EXPECT_EQ(g.points.size(), 2u) << g.number;  // rows 1 and 2
  EXPECT_EQ(closed_.back().number, 1);
  EXPECT_EQ(GraphCount, 0);
}

}  // namespace

namespace {

// A file of 100001 data rows. Room for all of them at once is refused, and
// so is every block of points after the first: memory runs out at row
// 100001, or at once for a second graph.
class OutOfMemoryTest : public GraphicsDialogTest {
 protected:
  void SetUp() override {
    GraphicsDialogTest::SetUp();
    std::string text = "TIME\nX\n#\n";
    for (int i = 1; i <= 100002; ++i)
      text += std::to_string(i) + " " + std::to_string(i % 7) + "\n";
    Write("big.txt", text);
    PointBlockHook = [this](std::size_t bytes) {
      if (bytes > StoredPoints::DefaultBlockPoints * 2 * sizeof(double)) return false;
      return ++blocks_ == 1;
    };
  }
  int blocks_ = 0;
};

TEST_F(OutOfMemoryTest, ARowThatFindsNoMemoryIsReportedAndTheGraphsKeepTheRowsBefore) {
  Run("file big.txt\n"
      "dialog select X\ndialog add\ndialog accept\ndialog apply\ndialog finish\n"
      "ok\n"        // the error box
      "ok\nok\n");  // Closing Graphics, Continue
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"Out of memory at data row 100001 of the data file "
                                      "\"big.txt\": the graphs show the rows before it"}));
  ASSERT_EQ(closed_.size(), 1u);
  EXPECT_EQ(closed_[0].points.size(), 100000u);
  EXPECT_EQ(closed_[0].points.back()[0], 100000);
  EXPECT_GT(closed_[0].aquaPixels, 0);  // the closing redraw shows them
  EXPECT_EQ(GraphCount, 0);             // given back as it was before the dialog
  EXPECT_FALSE(View().visible());
}

TEST_F(OutOfMemoryTest, AGraphThatFindsNoMemoryAtApplyEndsTheDialog) {
  Run("file big.txt\n"
      "dialog select X\ndialog add\ndialog accept\ndialog apply\n"
      "dialog new\n"
      "dialog select X\ndialog add\ndialog accept\ndialog apply\n"
      "ok\n"  // the second graph's error box
      "ok\nok\nok\n");
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{"Out of memory at data row 1 of the data file \"big.txt\": "
                                      "the graphs show the rows before it"}));
  ASSERT_EQ(closed_.size(), 2u);
  EXPECT_EQ(closed_[0].points.size(), 0u);  // the second graph, closed first
  EXPECT_EQ(closed_[1].points.size(), 1u);  // the first: its first row
  EXPECT_EQ(Count("status-ok"), 3);
}

}  // namespace
