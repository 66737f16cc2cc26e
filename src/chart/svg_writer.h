#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace dualreflex {

/// A point of a drawing, in pixels.
struct Point {
  double x, y;
};

/// A number with exactly `decimals` decimals (0 to 6), as the program writes
/// every number (base/printed_number.h): rounded once from the exact value,
/// ties to even. No minus sign on a zero; a value that is not finite is
/// written as 0 and one beyond +-1e9 as that bound.
std::string svgFixed(double value, int decimals);

/// svgFixed appended to `text`.
void appendSvgFixed(std::string& text, double value, int decimals);

/// The value as an attribute in pixels writes it: to a tenth. A rectangle
/// whose edges are given takes its size from these, so that its far edge is
/// where it is meant to be.
double toTenth(double value);

/// The text escaped for XML: & < > " and ' as their entities.
std::string xmlEscaped(std::string_view text);

/// Writes an XML document one element at a time, so that no chart glues
/// markup together by hand: an element's start tag is open for attributes
/// until its first child or text; each element ends on a line of its own.
///
///   SvgWriter svg;
///   svg.open("svg").attribute("width", 800.0);
///   svg.open("title").text("A & B").close();
///   svg.close();
///   svg.document();  // <?xml ...?>\n<svg width="800.0">\n<title>A &amp; B</title>\n</svg>\n
class SvgWriter {
 public:
  /// Starts the document with its XML declaration.
  SvgWriter();

  /// Starts an element inside the one open (the first is the root).
  SvgWriter& open(std::string_view element);
  /// Starts the root: an <svg> of width x height px (its view box the same,
  /// one decimal) in `fonts` at `fontSize`.
  SvgWriter& openRoot(double width, double height, std::string_view fonts,
                      std::string_view fontSize);
  /// An attribute of the element just opened, escaped.
  SvgWriter& attribute(std::string_view name, std::string_view value);
  SvgWriter& attribute(std::string_view name, const char* value) {
    return attribute(name, std::string_view(value));
  }
  /// A coordinate or length in pixels, with one decimal.
  SvgWriter& attribute(std::string_view name, double value);
  /// A list of points "x,y x,y" (a polyline's), one decimal each.
  SvgWriter& attribute(std::string_view name, const std::vector<Point>& points);
  /// Text content of the open element, escaped.
  SvgWriter& text(std::string_view content);
  /// Ends the element opened last: "/>" when it has no content.
  SvgWriter& close();

  /// The document: every element closed, ended by LF.
  std::string document();

 private:
  void endStartTag(bool lineBreak);

  std::string out_;
  std::vector<std::string> open_;
  bool startTagOpen_ = false;
  bool hasContent_ = false;  // of the element opened last
};

}  // namespace dualreflex

namespace dualreflex {

/// A polyline's points with each pixel column (the whole pixels of x) drawn
/// once: of a run of more than four neighbouring points in one column, the
/// first, the lowest, the highest and the last are kept, in their order, so
/// that the line looks the same; a run of four or fewer is kept whole.
std::vector<Point> thinnedToPixelColumns(const std::vector<Point>& points);

}  // namespace dualreflex
