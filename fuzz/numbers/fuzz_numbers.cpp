// Typed numbers: the prompt's reading must never crash, and whatever it
// accepts must be a number the text really says.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "interaction/Dialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (auto v = tarven::ReadTypedReal(text)) {
    // Only numbers a double holds: no infinity, no NaN.
    if (!std::isfinite(*v)) std::abort();
    // Accepted text has no trailing junk: strtod agrees on the value.
    std::string copy = text;
    char* end = nullptr;
    double expected = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size()) std::abort();
    if (!(expected == *v || (std::isnan(expected) && std::isnan(*v)))) std::abort();
  }
  (void)tarven::ReadTypedInteger(text);
  (void)tarven::FormatShownValue(static_cast<double>(size) * 1.5, static_cast<int>(size % 7) - 2,
                                 static_cast<int>(size % 13) - 3);
  return 0;
}
