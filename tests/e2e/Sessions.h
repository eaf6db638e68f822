#pragma once
// Sessions that more than one test plays.

#include <string>

namespace tarven::e2e {

// A session that goes through nearly everything the program does, leaving
// the trace, the report, a recording, pictures and a data-file graph
// behind; the program's numbers are typed in many forms, refused ones
// included. Its data file is written as data.txt beside it; it ends with
// Quit.
extern const char* const WholeSession;
// The data file: names in the files' code page, numbers with points and
// exponents.
std::string WholeSessionDataFile();

}  // namespace tarven::e2e
