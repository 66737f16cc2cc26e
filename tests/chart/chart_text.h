#pragma once
// What the text charts' tests read a chart by: its lines, and each line's
// width on a terminal.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace dualreflex {

inline std::vector<std::string> linesOf(const std::string& chart) {
  std::vector<std::string> lines;
  std::istringstream in(chart);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// Columns on a terminal: one a character (every glyph of a chart is narrow).
inline std::size_t columnsOf(const std::string& line) {
  return std::count_if(line.begin(), line.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

}  // namespace dualreflex
