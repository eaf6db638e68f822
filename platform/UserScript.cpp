/*
 * Converts a console's lines to the single text a ConsoleText deed carries, joined by line feeds,
 * and splits such text back at them.
 */
#include "platform/UserScript.h"

namespace tarven {

std::string JoinConsoleLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text += '\n';
    text += lines[i];
  }
  return text;
}

std::vector<std::string> SplitConsoleText(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;  // an empty console holds no line at all
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    // With no break left, nl is npos and the rest is taken, so a trailing break yields a final
    // empty line.
    lines.push_back(text.substr(start, nl - start));
    if (nl == std::string::npos) return lines;
    start = nl + 1;
  }
}

}  // namespace tarven
