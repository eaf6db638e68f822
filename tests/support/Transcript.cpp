/*
 * Splits transcript text into lines, drops the "#@ " checkpoints, and cuts lines at tabs into
 * six-field entries.
 */
#include "support/Transcript.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tarven::testing {

std::vector<std::string> AllTranscriptLines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  return lines;
}

std::vector<std::string> TranscriptLines(const std::string& text) {
  std::vector<std::string> lines = AllTranscriptLines(text);
  // rfind from position 0 can match only at the start, so this is a prefix test.
  std::erase_if(lines, [](const std::string& l) { return l.rfind("#@ ", 0) == 0; });
  return lines;
}

TranscriptEntry ParseTranscriptLine(const std::string& line) {
  std::vector<std::string> f;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    // With no tab left, npos minus start still takes the rest as the last field.
    f.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  EXPECT_EQ(f.size(), 6u) << "transcript line without six columns: " << line;
  // Pads or cuts to six, so a malformed line still yields an entry.
  f.resize(6);
  return {f[0], f[1], f[2], f[3], f[4], f[5]};
}

std::vector<TranscriptEntry> ParseTranscript(const std::vector<std::string>& lines) {
  std::vector<TranscriptEntry> entries;
  entries.reserve(lines.size());
  for (const auto& l : lines) entries.push_back(ParseTranscriptLine(l));
  return entries;
}

}  // namespace tarven::testing
