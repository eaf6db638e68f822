// Fuzzes the scripted graphics dialog's command lines. The input's first
// line is a `dialog` command, the lines after it the entries of a list box.
// Any line either parses or says what is wrong (std::invalid_argument, and
// ScriptError when read from a script); what parses is in range, and written
// back as a line it parses to the same command. Looking an entry up by name
// or "#N" agrees with a plain reference.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/script/DialogCommand.h"
#include "platform/script/ScriptedUser.h"

using namespace tarven;

namespace {

using Verb = DialogCommand::Verb;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "dialog command check failed: %s\n", what);
    std::abort();
  }
}

bool operator==(const DialogCommand& a, const DialogCommand& b) {
  return a.verb == b.verb && a.names == b.names && a.row == b.row && a.column == b.column &&
         a.square == b.square && a.text == b.text;
}

// A name as a script writes it: quoted when it is empty or holds blanks.
std::string quoted(const std::string& name) {
  return name.empty() || name.find_first_of(" \t") != std::string::npos ? '"' + name + '"' : name;
}

std::string lineOf(const DialogCommand& c) {
  switch (c.verb) {
    case Verb::Select: {
      std::string s = "select";
      for (const auto& n : c.names) s += " " + quoted(n);
      return s;
    }
    case Verb::Add: return "add";
    case Verb::Pick: return "pick \"" + c.names.at(0) + "\"";
    case Verb::Drop: return "drop";
    case Verb::Independent: return "independent \"" + c.names.at(0) + "\"";
    case Verb::Accept: return "accept";
    case Verb::Apply: return "apply";
    case Verb::New: return "new";
    case Verb::Finish: return "finish";
    case Verb::Cell:
      return "cell " + std::to_string(c.row) + " " + std::to_string(c.column) + " " + c.text;
    case Verb::Range: return "range " + std::to_string(c.column) + " " + c.text;
    case Verb::Caption: return "caption " + c.text;
    case Verb::Height: return "height " + c.text;
    case Verb::Width: return "width " + c.text;
    case Verb::Color: return "color " + std::to_string(c.square);
    case Verb::Type:
      return "type " + std::to_string(c.row) + " " + std::to_string(c.column) + " " + c.text;
    case Verb::TypeRange: return "type-range " + std::to_string(c.column) + " " + c.text;
    case Verb::Focus: return "focus " + c.names.at(0);
  }
  std::abort();
}

void CheckInRange(const DialogCommand& c) {
  switch (c.verb) {
    case Verb::Cell:
    case Verb::Type:
      Check(c.row >= 1 && c.row < DialogGridRows && c.column >= 0 && c.column <= 2, "cell");
      break;
    case Verb::Range:
    case Verb::TypeRange: Check(c.column == 0 || c.column == 1, "range column"); break;
    case Verb::Color: Check(c.square >= 1 && c.square <= DialogSquares, "square"); break;
    case Verb::Pick:
    case Verb::Independent: Check(c.names.size() == 1 && !c.names[0].empty(), "one name"); break;
    default: break;
  }
}

// "#N", N a decimal number that fits an int (a minus sign allowed, never in
// range): the N-th entry. Otherwise the first entry that reads the name once
// its trailing blanks are gone.
int ReferenceEntry(const std::vector<std::string>& items, const std::string& name) {
  std::size_t i = 1 + (name.size() > 1 && name[1] == '-');
  if (name.size() > i && name[0] == '#') {
    long long n = 0;
    bool digits = true;
    for (std::size_t k = i; k < name.size() && digits; ++k) {
      digits = name[k] >= '0' && name[k] <= '9';
      n = std::min(n * 10 + (name[k] - '0'), 1LL << 40);
    }
    if (i == 2) n = -n;
    if (digits && n >= INT32_MIN && n <= INT32_MAX)
      return n >= 1 && n <= static_cast<long long>(items.size()) ? static_cast<int>(n - 1) : -1;
  }
  for (std::size_t k = 0; k < items.size(); ++k) {
    std::string shown = items[k];
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    if (shown == name) return static_cast<int>(k);
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (std::size_t start = 0;;) {
    const std::size_t nl = input.find('\n', start);
    lines.push_back(input.substr(start, nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  const std::string line = lines[0];
  const std::vector<std::string> items(lines.begin() + 1, lines.end());

  DialogCommand command;
  bool parsed = true;
  try {
    command = ParseDialogCommand(line);
  } catch (const std::invalid_argument& e) {
    Check(*e.what() != '\0', "a reason");
    parsed = false;
  }

  // Read from a script the same line fails the same way, naming the line.
  Answer answer;
  answer.kind = Answer::Kind::Dialog;
  answer.text = line;
  answer.line = 7;
  for (bool shown : {false, true}) {
    try {
      const ScriptedDialogCommand read = ReadScriptedDialogCommand(answer, "script", shown);
      Check(parsed && shown, "a line that does not parse, or no dialog, is an error");
      Check(read.command == command, "the same command from a script");
    } catch (const ScriptError& e) {
      Check(!parsed || !shown, "a line that parses for a shown dialog is no error");
      Check(std::string(e.what()).rfind("script line 7: \"dialog ", 0) == 0, "where");
    }
  }
  if (!parsed) return 0;

  CheckInRange(command);
  const std::string again = lineOf(command);
  try {
    Check(ParseDialogCommand(again) == command, "written back, the same command");
  } catch (const std::invalid_argument&) {
    Check(false, "written back, the line parses");
  }

  for (const auto& name : command.names) {
    const int found = FindDialogEntry(items, name);
    Check(found == ReferenceEntry(items, name), "the entry a name picks");
  }
  return 0;
}
