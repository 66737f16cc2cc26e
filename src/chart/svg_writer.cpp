#include "chart/svg_writer.h"

#include <cmath>
#include <string>

#include "chart/axis.h"

namespace dualreflex {

std::string svgFixed(double value, int decimals) {
  constexpr double kBound = 1e9;
  if (!std::isfinite(value)) value = 0;
  value = std::fmax(-kBound, std::fmin(kBound, value));
  const long long scale = static_cast<long long>(decimalPower(decimals));
  const long long units = std::llround(value * static_cast<double>(scale));
  const unsigned long long magnitude = units < 0 ? -units : units;
  std::string text = units < 0 ? "-" : "";
  text += std::to_string(magnitude / scale);
  if (decimals > 0) {
    const std::string fraction = std::to_string(magnitude % scale);
    text += "." + std::string(decimals - fraction.size(), '0') + fraction;
  }
  return text;
}

double toTenth(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<double>(std::llround(std::fmax(-1e9, std::fmin(1e9, value)) * 10)) / 10;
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
  if (!startTagOpen_) return;
  out_ += lineBreak ? ">\n" : ">";
  startTagOpen_ = false;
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
  out_ += "=\"" + xmlEscaped(value) + "\"";
  return *this;
}

SvgWriter& SvgWriter::attribute(std::string_view name, double value) {
  return attribute(name, svgFixed(value, 1));
}

SvgWriter& SvgWriter::attribute(std::string_view name, const std::vector<Point>& points) {
  std::string list;
  for (const Point& p : points) {
    if (!list.empty()) list += ' ';
    list += svgFixed(p.x, 1) + "," + svgFixed(p.y, 1);
  }
  return attribute(name, list);
}

SvgWriter& SvgWriter::text(std::string_view content) {
  endStartTag(false);
  hasContent_ = true;
  out_ += xmlEscaped(content);
  return *this;
}

SvgWriter& SvgWriter::close() {
  if (open_.empty()) return *this;
  if (startTagOpen_) {
    out_ += "/>\n";
    startTagOpen_ = false;
  } else {
    out_ += "</" + open_.back() + ">\n";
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
