#include "interaction/Dialogs.h"

#include <cctype>
#include <charconv>

#include "base/Errors.h"
#include "base/FileIO.h"
#include "base/MemoryReserve.h"
#include "base/TextFormat.h"
#include "interaction/MessagePump.h"
#include "platform/Platform.h"

namespace tarven {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void ShowWarning(const std::string& message) {
  platform().dialogs().messageBox(MessageKind::Warning, message, MessageButtons::OK);
  CheckTermination();
}

void ShowError(const std::string& message) {
  platform().dialogs().messageBox(MessageKind::Error, message, MessageButtons::OK);
  CheckTermination();
}

void ExecutionError(const std::string& text) {
  const std::string message = "Execution error: " + text;
  ShowError(message);
  throw ProgramEnd{1, message};
}

void ShowOutOfMemory(const std::string& message) {
  // The rest of the run, and this box, live on the room kept aside.
  ReleaseMemoryReserve();
  WriteErrorLine(message);
  ShowError(message);
}

bool AskYesNo(const std::string& message) {
  bool yes = platform().dialogs().messageBox(MessageKind::Confirm, message,
                                             MessageButtons::YesNo) == MessageResult::Yes;
  CheckTermination();
  return yes;
}

std::optional<double> ReadTypedReal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  // from_chars takes no leading '+'.
  std::string_view number = text.substr(start);
  bool plus = !number.empty() && number[0] == '+';
  if (plus) number.remove_prefix(1);
  double value = 0.0;
  // from_chars reads the point whatever the locale says. A number too large
  // for a double is refused like any other text that is no number the
  // program can hold (as infinity it would make endless runs); one too small
  // is zero, as in a data file (UnderflowsToZero).
  auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  if (r.ptr != number.data() + number.size()) return std::nullopt;
  if (r.ec == std::errc::result_out_of_range && UnderflowsToZero(number, value)) return value;
  if (r.ec != std::errc()) return std::nullopt;
  return value;
}

std::optional<long long> ReadTypedInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string_view number = text.substr(i);
  if (!number.empty() && number[0] == '+') number.remove_prefix(1);
  if (number.empty()) return std::nullopt;
  long long value = 0;
  auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  if (r.ec != std::errc() || r.ptr != number.data() + number.size()) return std::nullopt;
  return value;
}

std::string FormatShownValue(double value, int decimals, int width) {
  if (width > 0 && decimals >= 0) return FormatFixed(value, width, decimals);
  if (width > 0) return PadLeft(FormatScientific(value, 14, true), width);
  if (width < 0 && decimals < 0) return PadLeft(FormatScientific(value, 15, true), 23);
  // Width 0, or a negative width with decimals: fixed-point with no padding
  // (decimals < 0 counts as 0).
  return FormatFixed(value, 0, decimals < 0 ? 0 : decimals);
}

void ConfirmOrModify(double& variable, const std::string& prompt, int decimals, int width) {
  const std::string shownPrompt = FirstChars(prompt, 80);
  const std::string shown = FirstChars(FormatShownValue(variable, decimals, width), 25);
  std::string answer =
      FirstChars(platform().dialogs().inputBox("Confirm or modify:", shownPrompt, shown), 25);
  CheckTermination();
  for (;;) {
    if (answer == shown) return;
    if (auto v = ReadTypedReal(answer)) {
      variable = *v;
      return;
    }
    ShowError("Invalid input");
    answer =
        FirstChars(platform().dialogs().inputBox("Confirm or change data", shownPrompt, answer),
                   25);
    CheckTermination();
  }
}

}  // namespace tarven
