#pragma once
// Warning and error boxes, and the confirm-or-modify prompt with which the
// model offers its parameters before a run.

#include <optional>
#include <string>
#include <string_view>

namespace tarven {

void ShowWarning(const std::string& message);
void ShowError(const std::string& message);
// A fatal error of the simulation: shows "Execution error: " + text in an
// error box and, after the user closed it, ends the program (status 1).
[[noreturn]] void ExecutionError(const std::string& text);
// Memory ran out for something the program can do without: the error box,
// and the same text on the error stream, where it stays after the box.
void ShowOutOfMemory(const std::string& message);
// A Yes/No confirmation box; true for Yes.
bool AskYesNo(const std::string& message);

// Reads a typed real number: leading blanks, an optional sign, digits with an
// optional decimal point, an optional exponent. Nothing may follow; an empty
// text is no number. The decimal separator is always the point.
std::optional<double> ReadTypedReal(std::string_view text);
// Reads a typed whole number in the same way (no point, no exponent).
std::optional<long long> ReadTypedInteger(std::string_view text);

// The shown text of a value for the prompt.
std::string FormatShownValue(double value, int decimals, int width);

// Offers `variable` for confirmation or change; stores what the user enters.
void ConfirmOrModify(double& variable, const std::string& prompt, int decimals, int width);

}  // namespace tarven
