/*
 * Reads the text after `dialog` in a script line into a DialogCommand. The first word, up to the
 * first space, picks the verb. The rest is then read, as that verb needs, as a list of names, one
 * name, numeric words followed by free text, or free text alone. Every malformed line throws
 * std::invalid_argument. ReadScriptedDialogCommand turns that into a ScriptError that names the
 * script and the line, and it also refuses a command that parses while the dialog is not shown.
 */
#include "platform/script/DialogCommand.h"

#include "platform/script/ScriptedUser.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace tarven {

namespace {

std::string trim(const std::string& s) {
  // Only spaces and tabs are stripped; a line of blanks alone comes back empty.
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Words separated by blanks; a word in double quotes may hold blanks.
std::vector<std::string> names(const std::string& s) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    if (s[i] == '"') {
      // For `a "b c" d` this gives a, b c and d; `""` gives an empty name.
      const std::size_t close = s.find('"', i + 1);
      if (close == std::string::npos)
        throw std::invalid_argument("a name without its closing quote");
      out.push_back(s.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      std::size_t e = i;
      while (e < s.size() && s[e] != ' ' && s[e] != '\t') ++e;
      out.push_back(s.substr(i, e - i));
      i = e;
    }
  }
  return out;
}

// One name: the whole text, or a quoted name.
std::string oneName(const std::string& rest) {
  std::string t = trim(rest);
  // One pair of quotes is stripped only when it wraps the whole text; quotes inside stay. A bare
  // `""` becomes empty and is refused below.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  if (t.empty()) throw std::invalid_argument("a name is needed");
  return t;
}

int number(const std::string& word, int lo, int hi, const char* what) {
  int v = 0;
  auto r = std::from_chars(word.data(), word.data() + word.size(), v);
  // The whole word must be read: "3x" stops early at x and is refused even though 3 lies in range.
  if (r.ec != std::errc() || r.ptr != word.data() + word.size() || v < lo || v > hi)
    throw std::invalid_argument(std::string(what) + " must be a number " + std::to_string(lo) +
                                ".." + std::to_string(hi));
  return v;
}

// Splits "A B rest of text" after `count` words; the text after one blank.
std::vector<std::string> leadingWords(const std::string& s, int count, std::string& rest) {
  std::vector<std::string> out;
  std::size_t i = 0;
  for (int k = 0; k < count; ++k) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t e = s.find(' ', i);
    if (e == std::string::npos) e = s.size();
    // After the spaces are skipped, e equals i only at the end of the text, so fewer than `count`
    // words were given.
    if (e == i) throw std::invalid_argument("too few arguments");
    out.push_back(s.substr(i, e - i));
    i = e;
  }
  // Just one blank is dropped: for "2 1  hi" with count 2, the words are 2 and 1 and the text is "
  // hi".
  rest = i < s.size() ? s.substr(i + 1) : "";
  return out;
}

}  // namespace

DialogCommand ParseDialogCommand(const std::string& text) {
  using V = DialogCommand::Verb;
  DialogCommand c;
  const std::string line = trim(text);
  // When the line has no space, npos makes the verb the whole line and leaves rest empty.
  const std::size_t sp = line.find(' ');
  const std::string verb = line.substr(0, sp);
  const std::string rest = sp == std::string::npos ? "" : line.substr(sp + 1);
  auto nothingAfter = [&](V v) {
    if (!trim(rest).empty()) throw std::invalid_argument(verb + " takes nothing after it");
    c.verb = v;
  };
  if (verb == "select") {
    c.verb = V::Select;
    c.names = names(rest);
  } else if (verb == "add") {
    nothingAfter(V::Add);
  } else if (verb == "pick") {
    c.verb = V::Pick;
    c.names = {oneName(rest)};
  } else if (verb == "drop") {
    nothingAfter(V::Drop);
  } else if (verb == "independent") {
    c.verb = V::Independent;
    c.names = {oneName(rest)};
  } else if (verb == "accept") {
    nothingAfter(V::Accept);
  } else if (verb == "apply") {
    nothingAfter(V::Apply);
  } else if (verb == "new") {
    nothingAfter(V::New);
  } else if (verb == "finish") {
    nothingAfter(V::Finish);
  } else if (verb == "cell" || verb == "type") {
    // A cell set whole, or typed key by key: the same place and text.
    c.verb = verb == "cell" ? V::Cell : V::Type;
    // The row is kept to 1..DialogGridRows-1, so row 0 is never accepted.
    auto w = leadingWords(rest, 2, c.text);
    c.row = number(w[0], 1, DialogGridRows - 1, "the row");
    c.column = number(w[1], 0, 2, "the column");
  } else if (verb == "range" || verb == "type-range") {
    c.verb = verb == "range" ? V::Range : V::TypeRange;
    auto w = leadingWords(rest, 1, c.text);
    c.column = number(w[0], 0, 1, "the column");
  } else if (verb == "caption") {
    c.verb = V::Caption;
    c.text = rest;
  } else if (verb == "height" || verb == "width") {
    c.verb = verb == "height" ? V::Height : V::Width;
    c.text = rest;
  } else if (verb == "focus") {
    c.verb = V::Focus;
    // Any name DialogControlNamed does not know comes back as None and is refused.
    c.control = DialogControlNamed(trim(rest));
    if (c.control == DialogControlId::None)
      throw std::invalid_argument(
          "focus needs files, dependents, independent, grid, range, "
          "caption, height, width or button");
  } else if (verb == "color") {
    c.verb = V::Color;
    std::string after;
    auto w = leadingWords(rest, 1, after);
    // Anything after the square number makes the line malformed.
    if (!trim(after).empty()) throw std::invalid_argument("color takes one square number");
    c.square = number(w[0], 1, DialogSquares, "the square");
  } else {
    throw std::invalid_argument("unknown dialog command \"" + verb + "\"");
  }
  return c;
}

ScriptedDialogCommand ReadScriptedDialogCommand(const Answer& answer, const std::string& scriptName,
                                                bool dialogShown) {
  ScriptedDialogCommand r;
  // This text opens every error, so the message shows the offending line as the script wrote it.
  r.where =
      scriptName + " line " + std::to_string(answer.line) + ": \"dialog " + answer.text + "\"";
  try {
    r.command = ParseDialogCommand(answer.text);
  } catch (const std::invalid_argument& e) {
    throw ScriptError(r.where + ": " + e.what());
  }
  // The parse runs first, so a malformed line is reported as such even when the dialog is hidden.
  if (!dialogShown) throw ScriptError(r.where + ": the graphics dialog is not shown");
  return r;
}

}  // namespace tarven
