#pragma once
// Sessions that more than one test plays. They live in tests/sessions/,
// shared with the desktop suite, which plays the same session on a real
// desktop.

#include <string>

namespace tarven::e2e {

// A session that goes through nearly everything the program does, leaving
// the trace, the report, a recording, pictures and a data-file graph
// behind; the program's numbers are typed in many forms, refused ones
// included (see the head of tests/sessions/locale.txt). Its data file is
// written as data.txt beside it; it ends with Quit.
std::string WholeSession();
// The data file: names in the files' code page ("F\xFCchse" with the byte
// FC), numbers with points and exponents.
std::string WholeSessionDataFile();

}  // namespace tarven::e2e
