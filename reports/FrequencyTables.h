#pragma once
// The frequency-table dialogue of the statistics menu: the user picks a table
// by number, it is appended to "$CON1" with a bar per class and shown, and
// the question comes again until the user answers 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarven {

// The bar character. Byte 130 in the output file's code page.
inline constexpr std::string_view FrequencyBarCharacter = "\u201A";
// Characters of the bar of the class with the largest count.
inline constexpr std::int32_t FrequencyBarLength = 44;

// Runs the dialogue; returns when the user quits, when there are no tables,
// or when the chosen table is empty.
void FrequencyTables();

// Writes the bar of one class of the table being written: two blanks, then
// count * 44 / largest bar characters.
void WriteFrequencyBar(std::int32_t count);

// The question of the dialogue: every table's number and variable, then
// "  0 for quit".
std::string FrequencyTablePrompt();

// Reads the table number from an answer: only its first five characters
// count; leading blanks, a sign, decimal digits or a hexadecimal number ("$"
// or "0x" prefix). Reading stops at the first character that does not fit;
// the digits before it count. Empty when not even the first character reads.
std::optional<long> ReadTableNumber(std::string_view answer);

}  // namespace tarven
