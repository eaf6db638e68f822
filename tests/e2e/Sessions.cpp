#include "e2e/Sessions.h"

namespace tarven::e2e {

// A data file for the graphics dialog: names in the files' code page
// ("Füchse" with the byte FC), numbers with points and exponents.
std::string WholeSessionDataFile() {
  std::string data = "Zeit\r\nHasen\r\nF\xFC" "chse\r\n#\r\n";
  for (int i = 0; i <= 40; ++i)
    data += std::to_string(i) + ".25 " + std::to_string(1000 + 7 * i) + ".5e0 " +
            std::to_string(75 - i) + ".125E+1\r\n";
  return data;
}

// Title, starting values typed (with refused out-of-range and non-finite
// answers), the event list, a trace switched on and shown by an Interrupt,
// the run to 650 and its report, pictures saved, additional time (refused
// answers again), two replications, a data-file graph through the dialog
// with its grid edited (refused cells too), its picture saved after the
// closing redraw, and Quit.
const char* const WholeSession =
    "continue auto\n"
    "menu 2\n"
    "input Lauf 1\n"
    "menu 1\n"
    "input 1e400\n"
    "ok\n"
    "input inf\n"
    "ok\n"
    "input -NaN\n"
    "ok\n"
    "input 1200.5\n"
    "input 7.5025e2\n"
    "ok\n"
    "menu 5\n"
    "menu 7\n"
    "interrupt 300 M\n"
    "menu 1\n"
    "menu 2\n"
    "save 1 phase.bmp\n"
    "save 2 time.bmp\n"
    "menu 5\n"
    "input 1.5e999\n"
    "input nan\n"
    "input 10.5\n"
    "menu 2\n"
    "menu 3\n"
    "input 2\n"
    "no\n"
    "ok\nok\nok\n"
    "ok\nok\nok\n"
    "menu 2\n"
    "menu 4\n"
    "file data.txt\n"
    "dialog select Hasen F\xC3\xBC" "chse\n"
    "dialog add\n"
    "dialog accept\n"
    "dialog cell 1 0 -0.5\n"
    "dialog cell 2 1 1e400\n"
    "ok\n"
    "dialog cell 2 1 0,5\n"
    "ok\n"
    "dialog cell 2 1 1.25e3\n"
    "dialog range 0 -1.5\n"
    "dialog apply\n"
    "continue manual\n"
    "dialog finish\n"
    "ok\n"
    "save 1 dialog.bmp\n"
    "ok\n"
    "menu 6\n";

}  // namespace tarven::e2e
