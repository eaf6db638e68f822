#pragma once
// The program's seam to the window system.
//
// Everything above this layer (kernel, model, reports, run-time windows logic,
// plotter) talks to the user only through this interface. Two implementations
// exist: a headless one driven by a scripted user, and the Qt one.
//
// The program has one thread and no standing event loop. Window handlers never
// act: they call the registered handler objects (WindowEvents), which only leave
// flags and codes behind. Waiting code polls those flags while calling
// `pump` or `waitForEvents`.

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarven {

class GraphicSurface;
class GraphicsDialogView;

// Where a pass of message processing happens. The run passes the first five
// (each event's clock, the poll after each node activation, each drawing
// primitive, between two steps of a long integration, and the other polls);
// the platforms pass Wait at every wait for the user. The scripted user
// counts node activations (the `interrupt N OPTION` deed) and the points of
// the run outside drawing (the `at N` deeds of a transcript) through them.
enum class PumpPoint { Clock, Activation, Drawing, Integration, Other, Wait };

// What a blocking wait is waiting for; the scripted user answers by kind.
enum class WaitKind {
  StatusOK,        // the status window's OK (WaitForOK)
  RunningOption,   // a choice in the running-options window (Interrumpe)
  GraphicsDialog,  // a button or edit of the graphics dialog
};

enum class MessageKind { Warning, Error, Confirm };
enum class MessageButtons { OK, YesNo, CancelRetry };
enum class MessageResult { OK, Yes, No, Cancel, Retry };

// The run control's two menus and the statistics report's one. The frontends
// name each in transcripts and give it its window name.
enum class PopupMenuKind { Main, Run, Statistics };

struct PopupItem {
  std::string caption;  // with "&" before the accelerator letter
  int code = 0;
  bool enabled = true;
  std::string name;  // the item's own name, which a desktop test finds it by
};

// One of the three output consoles.
enum class ConsoleId { Standard = 0, Trace = 1, Report = 2 };

struct ConsoleGeometry {
  int left = 0, top = 0, width = 0, height = 0;
};

// Handlers the run-time windows logic installs. The platform calls them from
// inside `pump`/`waitForEvents`, or from inside a modal loop.
struct WindowEvents {
  std::function<void()> okPressed;         // OK, key on OK, click on background
  std::function<void()> interruptClicked;  // Interrupt button
  std::function<void()> statusClosed;      // the status window is closing
  std::function<void(char)> optionChosen;  // running options: 'T', 'U', 'M'
  // True once the program must end (a signal arrived): open dialogs and menus
  // are then closed so that the waiting code can unwind.
  std::function<bool()> endRequested;
  // The signal that asked the program to end; 0 when none did.
  std::function<int()> endSignal;
};

// The status window's two clock fields as they are shown: the time with two
// decimals right-aligned in 16 characters, the replication in 10.
std::string ClockText(double time);
std::string ReplicationText(std::int32_t replication);

// The status window (clock, replication, message line, OK and Interrupt)
// and the running-options window.
class StatusWindows {
 public:
  virtual ~StatusWindows() = default;

  virtual void createStatusWindows(const std::string& title) = 0;
  virtual void setStatusMessage(const std::string& text) = 0;
  virtual void setSimTime(const std::string& text) = 0;
  virtual void setReplication(const std::string& text) = 0;
  // The clock at every event, handed on as numbers: a platform formats them
  // (ClockText, ReplicationText) only when it shows them, which headless is
  // never and on the desktop some 30 times a second. By default, at once.
  virtual void setClock(std::int32_t replication, double time) {
    setSimTime(ClockText(time));
    setReplication(ReplicationText(replication));
  }
  virtual void setInterruptEnabled(bool on) = 0;
  virtual void showRunningOptions(bool visible) = 0;
  // Enabled state of the radio buttons 'T' (Activate Trace), 'U' (Suspend
  // Trace), 'M' (Go To Menu).
  virtual void setRunningOptionEnabled(char option, bool enabled) = 0;
  // Selects one radio button and unselects the others.
  virtual void selectRunningOption(char option) = 0;
};

// The modal windows that ask the user something and wait for the answer.
class ModalDialogs {
 public:
  virtual ~ModalDialogs() = default;

  virtual MessageResult messageBox(MessageKind kind, const std::string& text,
                                   MessageButtons buttons) = 0;
  // OK returns the edit's text, Cancel/Escape returns `defaultText`.
  virtual std::string inputBox(const std::string& caption, const std::string& prompt,
                               const std::string& defaultText) = 0;
  // Shows popup menu `kind` with `items` at screen point x,y. Returns the
  // picked item's code, 0 when dismissed.
  virtual int popupMenu(PopupMenuKind kind, const std::vector<PopupItem>& items, int x, int y) = 0;
  // File dialogs: nullopt when cancelled.
  virtual std::optional<std::string> openFileDialog(const std::string& caption) = 0;
  virtual std::optional<std::string> saveFileDialog(const std::string& caption) = 0;
  // Colour dialog; colours are 0x00BBGGRR (red in the low byte).
  virtual std::optional<std::uint32_t> colorDialog(std::uint32_t initial) = 0;
};

// The three output consoles.
class ConsoleWindows {
 public:
  virtual ~ConsoleWindows() = default;

  virtual void createConsole(ConsoleId id, const std::string& caption,
                             const ConsoleGeometry& geometry) = 0;
  // Shows the console and brings it to the front.
  virtual void showConsole(ConsoleId id) = 0;
  // Replaces the whole text (UTF-8 lines). Returns false, leaving the text
  // area as it was, when the text exceeds the text area's capacity.
  virtual bool setConsoleText(ConsoleId id, const std::vector<std::string>& lines) = 0;
  // The most characters (line breaks included) a console's text holds.
  virtual std::size_t consoleCapacity() const { return static_cast<std::size_t>(-1); }
  virtual void scrollConsoleToEnd(ConsoleId id) = 0;
  // The text as the window shows it now (edits included).
  virtual std::vector<std::string> consoleText(ConsoleId id) const = 0;
  virtual bool consoleVisible(ConsoleId id) const = 0;
};

// The graphic windows: each a picture the program draws into.
class GraphicWindowHost {
 public:
  virtual ~GraphicWindowHost() = default;

  // Opens a window of the given outer size at a screen place. Returns a
  // handle (>0) that stays valid until `close`.
  virtual int open(int width, int height, const std::string& caption, int left, int top) = 0;
  virtual void close(int handle) = 0;
  virtual GraphicSurface& surface(int handle) = 0;
  // Paint requests of the window system (expose) go to this handler.
  virtual void setPaintHandler(int handle, std::function<void()> handler) = 0;
  // The program drew into the surface inside this rectangle; the window shows
  // it at the platform's next convenient repaint.
  virtual void markDirty(int handle, int x, int y, int w, int h) = 0;
  // Outer geometry of a window as placed on the screen.
  virtual ConsoleGeometry geometry(int handle) const = 0;
  virtual void setInputEnabled(int handle, bool enabled) = 0;
  // Gives the window the input focus unless it is already the active window.
  virtual void activate(int /*handle*/) {}
  // What the window shows, in words, for a screen reader; the platform asks
  // when it shows the windows' state (at every wait).
  virtual void setDescriber(int /*handle*/, std::function<std::string()> /*describe*/) {}
};

// The platform: message processing, the screen, and the windows by role.
// Callers reach a role through its accessor, e.g.
// `platform().dialogs().messageBox(...)`.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual void setEvents(WindowEvents events) = 0;

  // --- message processing -------------------------------------------------
  // Processes pending window messages once, never blocks.
  virtual void pump(PumpPoint point) = 0;
  // A frequent point of message processing at which the run time does not
  // ask the window system: messages were processed less than a millisecond
  // ago, or the platform chooses by itself (asksWindowSystem). A scripted
  // user still counts and acts at it as at `pump`.
  virtual void skipPump(PumpPoint /*point*/) {}
  // False for a platform that chooses by itself whether a frequent point asks
  // its window system: the run's frequent points then read no clock to choose
  // between `pump` and `skipPump`, and all come to `skipPump`. Headless there
  // is nothing to ask, and the two are the same; the Qt platform asks at most
  // once a millisecond, reading its own clock only every few points.
  bool asksWindowSystem() const { return asksWindowSystem_; }
  // Blocks until something happens (a window event, or a signal's request to
  // end through WakeWaits), processing what arrived. Headless: the scripted user acts here.
  virtual void waitForEvents(WaitKind kind) = 0;
  // The program is ending, by any way out, with `status`, before its files
  // are closed: a signal that ended it goes to the transcript. A signal that
  // came after the program had already chosen to end otherwise (a person
  // closed the status window, and the signal came while it ended) did not
  // end it and is not written: a replay raising it there would end by it.
  virtual void programEnds(int /*status*/) {}

  // --- the screen -----------------------------------------------------------
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
  // Closes every window of the program (status window closed by the user).
  virtual void closeAllWindows() = 0;

  // --- the windows by role ----------------------------------------------------
  virtual StatusWindows& status() = 0;
  virtual ModalDialogs& dialogs() = 0;
  virtual ConsoleWindows& consoles() = 0;
  virtual GraphicWindowHost& graphicWindows() = 0;
  // The graphics dialog's window (platform/GraphicsDialogView.h), owned by the
  // platform; null when the platform has none.
  virtual GraphicsDialogView* graphicsDialogView() { return nullptr; }

 protected:
  bool asksWindowSystem_ = true;
};

// Captions both implementations show and write to the transcript.
inline const char* MessageCaption(MessageKind kind) {
  switch (kind) {
    case MessageKind::Warning: return "Warning";
    case MessageKind::Error: return "Error";
    case MessageKind::Confirm: return "Confirm";
  }
  return "";
}

inline const char* PopupMenuName(PopupMenuKind kind) {
  switch (kind) {
    case PopupMenuKind::Main: return "main menu";
    case PopupMenuKind::Run: return "run menu";
    case PopupMenuKind::Statistics: return "statistics menu";
  }
  return "";
}

// A wait that sleeps in the window system's dispatcher sees a flag set by a
// signal handler through a pipe: the handler writes a byte (WakeWaits, safe
// in a signal handler), and the platform watches the other end
// (WakeUpFd, made on first use; -1 when no pipe could be had) and empties it
// (DrainWakeUps) when it wakes. Nothing wakes a sleeping wait periodically.
void WakeWaits();
int WakeUpFd();
void DrainWakeUps();

// What the run tells the user's side about itself, installed by the run
// time with its window handlers: its clock, for the places a transcript
// writes (0 without one); and the flag that a signal ending the program sets
// (null: none installed), which is read at every pass of message processing.
void SetRunClock(std::function<double()> clock);
double RunClock();
namespace detail {
inline const volatile std::sig_atomic_t* endSignalFlag = nullptr;
}
inline void SetEndSignalFlag(const volatile std::sig_atomic_t* flag) {
  detail::endSignalFlag = flag;
}
inline const volatile std::sig_atomic_t* EndSignalFlag() { return detail::endSignalFlag; }

// The process-wide platform. Set once by `main` (or a test).
Platform& platform();
void setPlatform(std::unique_ptr<Platform> p);
bool hasPlatform();

}  // namespace tarven
