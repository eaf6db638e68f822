#pragma once
// The platform without a display: windows are plain records, pictures live in
// memory, and a scripted user answers every wait.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DrawingScope.h"
#include "platform/Platform.h"
#include "platform/UserScript.h"
#include "platform/headless/HeadlessGraphicWindows.h"
#include "platform/headless/HeadlessGraphicsDialog.h"

namespace tarven {

// The platform and its roles in one: the status window, the modal dialogs
// and the consoles are plain records here; the graphic windows and the
// graphics dialog are objects of their own.
class HeadlessPlatform : public Platform,
                         public StatusWindows,
                         public ModalDialogs,
                         public ConsoleWindows {
 public:
  explicit HeadlessPlatform(std::unique_ptr<UserScript> user);

  UserScript& user() { return *user_; }

  void setEvents(WindowEvents events) override { events_ = std::move(events); }
  void pump(PumpPoint point) override;
  // Both the same here: nothing to ask of a window system.
  void skipPump(PumpPoint point) override { pass(point); }
  void waitForEvents(WaitKind kind) override;
  void programEnds(int status) override;

  int screenWidth() const override { return screenWidth_; }
  int screenHeight() const override { return screenHeight_; }
  void setScreenSize(int w, int h) { screenWidth_ = w, screenHeight_ = h; }
  void closeAllWindows() override;

  StatusWindows& status() override { return *this; }
  ModalDialogs& dialogs() override { return *this; }
  ConsoleWindows& consoles() override { return *this; }
  HeadlessGraphicWindows& graphicWindows() override { return graphics_; }
  GraphicsDialogView* graphicsDialogView() override { return &graphicsDialog_; }

  void createStatusWindows(const std::string& title) override;
  void setStatusMessage(const std::string& text) override { statusMessage_ = text; }
  void setSimTime(const std::string& text) override {
    takeClock();
    simTime_ = text;
  }
  void setReplication(const std::string& text) override {
    takeClock();
    replication_ = text;
  }
  // Nothing shows the clock here: it is kept as numbers, and formatted only
  // when a test looks.
  void setClock(std::int32_t replication, double time) override {
    clock_ = Clock{replication, time};
  }
  void setInterruptEnabled(bool on) override { interruptEnabled_ = on; }
  void showRunningOptions(bool visible) override { optionsVisible_ = visible; }
  void setRunningOptionEnabled(char option, bool enabled) override;
  void selectRunningOption(char option) override { selectedOption_ = option; }

  MessageResult messageBox(MessageKind kind, const std::string& text,
                           MessageButtons buttons) override;
  std::string inputBox(const std::string& caption, const std::string& prompt,
                       const std::string& defaultText) override;
  int popupMenu(PopupMenuKind kind, const std::vector<PopupItem>& items, int x, int y) override;
  std::optional<std::string> openFileDialog(const std::string& caption) override;
  std::optional<std::string> saveFileDialog(const std::string& caption) override;
  std::optional<std::uint32_t> colorDialog(std::uint32_t initial) override;

  void createConsole(ConsoleId id, const std::string& caption,
                     const ConsoleGeometry& geometry) override;
  void showConsole(ConsoleId id) override { console(id).visible = true; }
  bool setConsoleText(ConsoleId id, const std::vector<std::string>& lines) override;
  void scrollConsoleToEnd(ConsoleId id) override { console(id).scrolledToEnd = true; }
  std::vector<std::string> consoleText(ConsoleId id) const override {
    return consoles_[static_cast<int>(id)].lines;
  }
  bool consoleVisible(ConsoleId id) const override {
    return consoles_[static_cast<int>(id)].visible;
  }
  // Whether the console was last left showing its end: scrolled there since
  // its text was last set (new text shows from its top).
  bool consoleScrolledToEnd(ConsoleId id) const {
    return consoles_[static_cast<int>(id)].scrolledToEnd;
  }

  // What a test can look at.
  const std::string& statusCaption() const { return statusCaption_; }
  const std::string& statusMessage() const { return statusMessage_; }
  std::string simTime() const { return clock_ ? ClockText(clock_->time) : simTime_; }
  std::string replication() const {
    return clock_ ? ReplicationText(clock_->replication) : replication_;
  }
  bool interruptEnabled() const { return interruptEnabled_; }
  bool runningOptionEnabled(char option) const;
  char selectedRunningOption() const { return selectedOption_; }
  bool runningOptionsVisible() const { return optionsVisible_; }
  const std::string& consoleCaption(ConsoleId id) const {
    return consoles_[static_cast<int>(id)].caption;
  }
  HeadlessGraphicsDialog& graphicsDialog() { return graphicsDialog_; }
  // Characters a console holds at most; more is refused.
  std::size_t consoleLimit = 8'000'000;
  std::size_t consoleCapacity() const override { return consoleLimit; }

 private:
  struct Console {
    std::string caption;
    ConsoleGeometry geometry;
    bool visible = false;
    std::vector<std::string> lines;
    bool scrolledToEnd = false;
  };
  Console& console(ConsoleId id) { return consoles_[static_cast<int>(id)]; }
  Answer answer(const InteractionInfo& info);
  // A pass of message processing: the deeds due, if any; otherwise only
  // counted for the script.
  void pass(PumpPoint point) {
    if (!user_->passQuietly(point, point != PumpPoint::Drawing && PicturesWhole()))
      performDeeds(point);
  }
  // The deeds due at this pass; true when there were any.
  bool performDeeds(PumpPoint point);
  void settleDeeds();
  // A console deed: an item of the console's File menu picked.
  void pickInConsole(const Deed& deed);

  std::unique_ptr<UserScript> user_;
  WindowEvents events_;
  int screenWidth_ = 1280, screenHeight_ = 1024;
  std::string statusCaption_, statusMessage_, simTime_, replication_;
  struct Clock {
    std::int32_t replication;
    double time;
  };
  std::optional<Clock> clock_;  // set at each event, over the two texts
  // The clock's numbers made the two texts, before one of them is set.
  void takeClock() {
    if (!clock_) return;
    simTime_ = ClockText(clock_->time);
    replication_ = ReplicationText(clock_->replication);
    clock_.reset();
  }
  bool interruptEnabled_ = false;
  bool optionsVisible_ = false;
  std::map<char, bool> optionEnabled_{{'T', true}, {'U', false}, {'M', true}};
  char selectedOption_ = ' ';
  char pendingOption_ = ' ';
  int pendingOptionLine_ = 0;
  bool statusOpen_ = false;
  bool performingDeeds_ = false;
  bool okPressedByDeed_ = false;
  bool signalled_ = false;          // a `signal` deed was done
  std::vector<Deed> consoleDeeds_;  // picked at the next wait for OK
  std::array<Console, 3> consoles_;
  HeadlessGraphicWindows graphics_;
  HeadlessGraphicsDialog graphicsDialog_;
};

}  // namespace tarven
