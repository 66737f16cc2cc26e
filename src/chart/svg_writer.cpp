/*
 * Builds a drawing's XML in one growing string and thins polylines before they are written.
 * Coordinates, point lists and toTenth share one bounded number formatter, so they agree on
 * rounding. SvgWriter keeps a stack of open element names plus flags for a pending start tag;
 * open, text and close read these to finish that tag and pick the form of the end. Attributes must
 * therefore come straight after open, before a child or text.
 */
#include "chart/svg_writer.h"

#include <cmath>
#include <string>

#include "base/printed_number.h"
#include "base/text.h"

namespace dualreflex {

namespace {

// Pixels stay within this of the origin.
constexpr double kBound = 1e9;

// The value of a text of tenths as appendSvgFixed writes them ("-356.2"):
// its whole units of a tenth, divided once.
double readTenths(const std::string& text) {
  // Skipping the point turns "-356.2" into 3562 units; the sign is put back before the division.
  // With values bounded to 1e9 the count stays near 1e10, well within long long.
  long long units = 0;
  for (const char c : text)
    if (c >= '0' && c <= '9') units = units * 10 + (c - '0');
  return (text.front() == '-' ? -1.0 : 1.0) * static_cast<double>(units) / 10;
}

double bounded(double value) {
  // Finiteness is tested first, since clamping alone would turn an infinity into the bound instead
  // of 0.
  return std::isfinite(value) ? std::fmax(-kBound, std::fmin(kBound, value)) : 0;
}

}  // namespace

void appendSvgFixed(std::string& text, double value, int decimals) {
  appendFixed(text, bounded(value), decimals);
}

std::string svgFixed(double value, int decimals) {
  std::string text;
  appendSvgFixed(text, value, decimals);
  return text;
}

double toTenth(double value) {
  // The tenths as the attribute's digits give them: the same rounding.
  std::string text;
  appendSvgFixed(text, value, 1);
  return readTenths(text);
}

std::string xmlEscaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

SvgWriter::SvgWriter() : out_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") {}

void SvgWriter::endStartTag(bool lineBreak) {
  // Without a pending tag nothing is written, so a second child or text adds no stray bracket.
  if (!startTagOpen_) return;
  out_ += lineBreak ? ">\n" : ">";
  startTagOpen_ = false;
}

SvgWriter& SvgWriter::openRoot(double width, double height, std::string_view fonts,
                               std::string_view fontSize) {
  return open("svg")
      .attribute("xmlns", "http://www.w3.org/2000/svg")
      .attribute("width", width)
      .attribute("height", height)
      .attribute("viewBox", filled("0 0 {} {}", {svgFixed(width, 1), svgFixed(height, 1)}))
      .attribute("font-family", fonts)
      .attribute("font-size", fontSize);
}

SvgWriter& SvgWriter::open(std::string_view element) {
  endStartTag(!hasContent_);
  hasContent_ = true;  // the parent's
  out_ += "<";
  out_ += element;
  open_.emplace_back(element);
  startTagOpen_ = true;
  hasContent_ = false;
  return *this;
}

SvgWriter& SvgWriter::attribute(std::string_view name, std::string_view value) {
  out_ += " ";
  out_ += name;
  appendFilled(out_, "=\"{}\"", {xmlEscaped(value)});
  return *this;
}

SvgWriter& SvgWriter::attribute(std::string_view name, double value) {
  return attribute(name, svgFixed(value, 1));
}

SvgWriter& SvgWriter::attribute(std::string_view name, const std::vector<Point>& points) {
  std::string list;
  for (const Point& p : points) {
    if (!list.empty()) list += ' ';
    appendSvgFixed(list, p.x, 1);
    list += ',';
    appendSvgFixed(list, p.y, 1);
  }
  return attribute(name, list);
}

SvgWriter& SvgWriter::text(std::string_view content) {
  // No line break here: it would become part of the element's text.
  endStartTag(false);
  hasContent_ = true;
  out_ += xmlEscaped(content);
  return *this;
}

SvgWriter& SvgWriter::close() {
  if (open_.empty()) return *this;
  // A tag still pending means neither child nor text came, so the element closes itself.
  if (startTagOpen_) {
    out_ += "/>\n";
    startTagOpen_ = false;
  } else {
    appendFilled(out_, "</{}>\n", {open_.back()});
  }
  open_.pop_back();
  hasContent_ = true;  // the parent has this child
  return *this;
}

std::string SvgWriter::document() {
  while (!open_.empty()) close();
  return out_;
}

}  // namespace dualreflex

namespace dualreflex {

std::vector<Point> thinnedToPixelColumns(const std::vector<Point>& points) {
  constexpr std::size_t kWhole = 4;
  std::vector<Point> kept;
  // Columns follow the rounded x that gets written: 12.96 is written as 13.0 and belongs to column
  // 13, not 12.
  auto columnOf = [](const Point& p) { return std::floor(toTenth(p.x)); };
  for (std::size_t first = 0; first < points.size();) {
    std::size_t end = first + 1;
    while (end < points.size() && columnOf(points[end]) == columnOf(points[first])) ++end;
    if (end - first <= kWhole) {
      kept.insert(kept.end(), points.begin() + first, points.begin() + end);
    } else {
      std::size_t lowest = first, highest = first;
      for (std::size_t i = first; i < end; ++i) {
        if (points[i].y < points[lowest].y) lowest = i;
        if (points[i].y > points[highest].y) highest = i;
      }
      // Indices in ascending order keep the line's direction and put repeats side by side for the
      // check below. For y of 5, 9, 2, 7, 6 the picks are 0, 1, 2, 4; a flat run of five gives 0,
      // 0, 0, 4 and keeps two points.
      std::size_t chosen[] = {first, std::min(lowest, highest), std::max(lowest, highest), end - 1};
      for (std::size_t k = 0; k < 4; ++k) {
        if (k == 0 || chosen[k] != chosen[k - 1]) kept.push_back(points[chosen[k]]);
      }
    }
    first = end;
  }
  return kept;
}

}  // namespace dualreflex
