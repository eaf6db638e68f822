#pragma once
// How the reports put text into the standard output file: field by field,
// each field flushed at once, so that what the user sees in "$CON1" while the
// program waits is everything written so far.

#include <string_view>

#include "interaction/OutputFiles.h"

namespace tarven {

inline void WriteField(std::string_view text) {
  StandardOutputFile.Write(text);
  StandardOutputFile.Flush();
}

inline void EndLine() {
  StandardOutputFile.WriteLn();
  StandardOutputFile.Flush();
}

inline void WriteLine(std::string_view text) {
  StandardOutputFile.WriteLn(text);
  StandardOutputFile.Flush();
}

}  // namespace tarven
