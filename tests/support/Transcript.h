#pragma once
// Reading the scripted user's transcript in tests: one line per interaction,
// six tab-separated columns (docs/scripted-user.md). Fields are kept as
// written: a tab or line break inside one appears as \t, \n or \r.

#include <string>
#include <vector>

namespace tarven::testing {

struct TranscriptEntry {
  std::string kind;  // "status-ok", "popup-menu", ..., or "deed"
  std::string caption;
  std::string message;  // message, prompt, or a popup menu's items
  std::string defaultText;
  std::string answer;
  std::string source;  // "line N", "default", "auto" or "person"
};

// The interactions of a transcript's text: its lines without the
// checkpoints (`#@ ...`), which say where the run was, not what was done.
std::vector<std::string> TranscriptLines(const std::string& text);
// Every line, the checkpoints included.
std::vector<std::string> AllTranscriptLines(const std::string& text);

// One line's columns; a line without exactly six fails the test.
TranscriptEntry ParseTranscriptLine(const std::string& line);
std::vector<TranscriptEntry> ParseTranscript(const std::vector<std::string>& lines);

}  // namespace tarven::testing
