/*
 * Checks the SVG output layer from the bottom up: numbers rounded to fixed decimals, text escaped,
 * elements written, and long runs of points thinned. SvgWriter calls are chained and their order
 * decides the output, so the writer tests compare complete documents. The other checks are mostly
 * tables of input and expected result. Rounding links the parts, since thinning groups points by
 * the x that would be written, not the x passed in.
 */
#include "chart/svg_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace dualreflex {
namespace {

// The svg and circle elements are still open when document() is called; their end tags must come
// out anyway, innermost first. An element closed without content, such as polyline, ends in "/>"
// instead of an end tag.
TEST(SvgWriter, WritesElementsAttributesTextAndEmptyElements) {
  SvgWriter svg;
  svg.open("svg").attribute("xmlns", "http://www.w3.org/2000/svg").attribute("width", 800.0);
  svg.open("title").text("A & B").close();
  svg.open("g").attribute("class", "axes");
  svg.open("polyline").attribute("points", std::vector<Point>{{1, 2}, {3.25, -4}}).close();
  svg.close();
  svg.open("circle").attribute("r", 2.5);
  svg.open("title").text("x < 1").close();
  EXPECT_EQ(svg.document(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800.0\">\n"
            "<title>A &amp; B</title>\n"
            "<g class=\"axes\">\n"
            "<polyline points=\"1.0,2.0 3.2,-4.0\"/>\n"  // 3.25: the tie to even
            "</g>\n"
            "<circle r=\"2.5\">\n"
            "<title>x &lt; 1</title>\n"
            "</circle>\n"
            "</svg>\n");
}

struct EscapeCase {
  const char* raw;
  const char* escaped;
};

// In these rows only the five XML special characters change. The ampersand must not be replaced
// after the others, or the one in a fresh "&lt;" would be escaped again.
const EscapeCase kEscapes[] = {
    {"<", "&lt;"},
    {">", "&gt;"},
    {"&", "&amp;"},
    {"\"", "&quot;"},
    {"'", "&apos;"},
    {"W&H<\"", "W&amp;H&lt;&quot;"},
    {"&amp;", "&amp;amp;"},  // already an entity: escaped again, shown as typed
    {"LVD \u2264 0 ft\u00b3", "LVD \u2264 0 ft\u00b3"},
    {"", ""},
};

TEST(SvgWriter, EscapesAttributesAndTextAlike) {
  for (const auto& c : kEscapes) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(xmlEscaped(c.raw), c.escaped);
    SvgWriter attribute;
    attribute.open("text").attribute("class", c.raw).close();
    EXPECT_EQ(attribute.document(), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
                                        "<text class=\"" + c.escaped + "\"/>\n");
    SvgWriter text;
    text.open("text").text(c.raw).close();
    EXPECT_EQ(text.document(), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
                                   "<text>" + c.escaped + "</text>\n");
  }
}

TEST(FixedText, RoundsToNearestTiesToEvenToTheDecimalsAsked) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // A tie is judged on the stored double: 356.25 is exact and goes to the even 356.2, while 0.05
  // is stored slightly above its decimal value and gives 0.1. A negative value that rounds to zero
  // loses its sign, 1e12 is held to 1e9, and NaN or infinity prints as zero.
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {0, 1, "0.0"},
      {-0.04, 1, "0.0"},
      {0.05, 1, "0.1"},
      {-0.05, 1, "-0.1"},
      {356.25, 1, "356.2"},
      {43.75, 1, "43.8"},
      {1.5, 0, "2"},
      {-2.5, 0, "-2"},
      {3.14159, 3, "3.142"},
      {356.35, 1, "356.4"},
      {-0.25, 1, "-0.2"},
      {0.45, 1, "0.5"},
      {0.001, 3, "0.001"},
      {-7.25, 2, "-7.25"},
      {800, 1, "800.0"},
      {1e12, 1, "1000000000.0"},
      {-1e12, 1, "-1000000000.0"},
      {kNaN, 1, "0.0"},
      {HUGE_VAL, 2, "0.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(svgFixed(c.value, c.decimals), c.text) << c.value;
}

TEST(FixedText, ARectangleFromRoundedEdgesEndsOnItsFarEdge) {
  // 356.25 to 400: each edge to a tenth as its digits say (356.2, the tie to
  // even), the height from the two.
  EXPECT_EQ(svgFixed(toTenth(356.25), 1), "356.2");
  EXPECT_EQ(svgFixed(toTenth(400) - toTenth(356.25), 1), "43.8");
  // Exact equality holds because 356.2 and 400 are within a factor of two: the subtraction adds no
  // rounding error, so adding the difference back returns 400.
  EXPECT_EQ(toTenth(356.25) + (toTenth(400) - toTenth(356.25)), 400);
  // The tenth of any value is the one its digits show.
  for (const double v : {-356.25, 0.05, 0.15, -0.04, 1234.55, 1e12, -1e12})
    EXPECT_EQ(svgFixed(toTenth(v), 1), svgFixed(v, 1)) << v;
}

struct ThinCase {
  const char* what;
  std::vector<Point> points, kept;
};

// In the second case column 1 holds y of 5, 7, 1, 6, 9, 2, 4: the first 5, lowest 1, highest 9 and
// last 4 stay. Six identical points leave two, as first and last are told apart by position, not
// by value.
TEST(ThinnedToPixelColumns, EachColumnsFirstLowestHighestAndLastInOrder) {
  // clang-format off
  const ThinCase cases[] = {
      {"four in a column are kept whole",
       {{1.0, 5}, {1.2, 1}, {1.4, 9}, {1.6, 4}, {2.0, 3}},
       {{1.0, 5}, {1.2, 1}, {1.4, 9}, {1.6, 4}, {2.0, 3}}},
      {"of more, the first, the lowest, the highest and the last",
       {{1.0, 5}, {1.1, 7}, {1.2, 1}, {1.3, 6}, {1.4, 9}, {1.5, 2}, {1.9, 4}, {2.0, 3}},
       {{1.0, 5}, {1.2, 1}, {1.4, 9}, {1.9, 4}, {2.0, 3}}},
      {"the highest before the lowest keeps its order",
       {{3.0, 5}, {3.1, 9}, {3.2, 6}, {3.3, 7}, {3.4, 1}, {3.5, 4}},
       {{3.0, 5}, {3.1, 9}, {3.4, 1}, {3.5, 4}}},
      {"a first or last that is the lowest or highest is kept once",
       {{0.0, 0}, {0.1, 5}, {0.2, 3}, {0.3, 2}, {0.4, 9}},
       {{0.0, 0}, {0.4, 9}}},
      {"repeated pixels",
       {{7.0, 2}, {7.0, 2}, {7.0, 2}, {7.0, 2}, {7.0, 2}, {7.0, 2}},
       {{7.0, 2}, {7.0, 2}}},
      // The column is of the x as written, to a tenth: 4.96 is 5.0.
      {"columns of the written x",
       {{4.96, 1}, {5.0, 2}, {5.3, 3}, {5.5, 4}, {5.9, 5}, {4.9, 6}},
       {{4.96, 1}, {5.9, 5}, {4.9, 6}}},
      {"nothing", {}, {}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto kept = thinnedToPixelColumns(c.points);
    ASSERT_EQ(kept.size(), c.kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
      // Compared exactly because kept points are passed on unrounded: 4.96 stays 4.96 although its
      // column is that of 5.0.
      EXPECT_EQ(kept[i].x, c.kept[i].x) << i;
      EXPECT_EQ(kept[i].y, c.kept[i].y) << i;
    }
  }
}

}  // namespace
}  // namespace dualreflex
