/*
 * Checks the SVG and text charts drawn from one response or from several designs laid over each
 * other. The SVG tests turn the drawing into a flat list of start tags with elementsOf, then pick
 * plot areas and curves out of it by class and compare their coordinates. The text tests split the
 * chart into lines and look at widths, at the columns the curve takes, or at the whole picture.
 * The input comes largely from knownPlot, whose values are round at known rows, and knownOverlay
 * shifts copies of it so that the designs can be told apart.
 */
#include "chart/response_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "chart_text.h"

namespace dualreflex {
namespace {

// Put into a row's SPL to make a gap in that one curve.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 41 frequencies from 10 Hz to 1 kHz, 20 a decade; every quantity a smooth
// function of k, and at k = 20 (100 Hz) the excursion at Xmax and port 1 at
// the limit.
ResponsePlot knownPlot() {
  // Filled by position: title, rows, Xmax, the limit for the ports' air speed, F1 and F2. Several
  // tests lean on these numbers, so a change here moves their expected points, markers and limits.
  ResponsePlot plot{"A known box", {}, 6.0, 17.0, 100, 316.227766016838};
  for (int k = 0; k <= 40; ++k) {
    // u counts decades above 10 Hz, from 0 to 2. At k = 20 it is 1, which gives 80 dB, an
    // excursion of 12 * 1 / 2 = 6, port speeds of 17, 8 and 10, and an impedance of 4. MAXSPL is
    // not given and keeps its default, which the test of the maximum level counts on.
    const double u = k / 20.0;
    plot.rows.push_back({10 * std::pow(10.0, u), 60 + 20 * u, 12 * (2 - u) / (1 + u),
                         17 * (1 - (u - 1) * (u - 1)), 5 + 3 * u, 10 * u,
                         4 + 20 * (u - 1) * (u - 1)});
  }
  return plot;
}

// One start tag. The attribute values stay text as written in the drawing, so a test converts them
// with stod where it needs numbers.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string panel;  // the id of the panel it is in, if any
};

// Every start tag of the document, in order, with its attributes.
std::vector<Element> elementsOf(const std::string& svg) {
  std::vector<Element> elements;
  // Matches lower-case tag names with attributes in double quotes. An end tag has a slash right
  // after its bracket and does not match, so the list holds nothing that tells where a group
  // closes.
  const std::regex tag(R"(<([a-z]+)((?:\s+[a-zA-Z0-9:-]+="[^"]*")*)\s*/?>)");
  const std::regex attribute(R"(([a-zA-Z0-9:-]+)="([^"]*)\")");
  std::string panel;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tag); it != std::sregex_iterator();
       ++it) {
    Element e{(*it)[1], {}, ""};
    // A named copy, because the iterator below keeps pointing into the string it was given; a
    // temporary would be gone after the first step.
    const std::string attributes = (*it)[2];
    for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
         a != std::sregex_iterator(); ++a) {
      e.attributes[(*a)[1]] = (*a)[2];
    }
    // The panel stays set until the next panel group opens, as closing tags are not seen. Whatever
    // follows the last panel in the document therefore counts as part of it, and whatever precedes
    // the first has an empty panel. The lookup with [] also leaves an empty class on a g that had
    // none, so compare the value of a class and do not rely on its presence.
    if (e.name == "g" && e.attributes["class"] == "panel") panel = e.attributes["id"];
    e.panel = panel;
    elements.push_back(e);
  }
  return elements;
}

// Edges in the drawing's coordinates. SVG's y grows downwards, so top is the smaller number and a
// higher value on a curve has a smaller y.
struct Box {
  double left, top, right, bottom;
};

// Splits the points attribute at blanks and each piece at its comma: "12.5,40 13,41" gives (12.5,
// 40) and (13, 41). An element without the attribute makes at() throw, which fails the test.
std::vector<std::pair<double, double>> pointsOf(const Element& e) {
  std::vector<std::pair<double, double>> points;
  std::istringstream in(e.attributes.at("points"));
  for (std::string pair; in >> pair;) {
    const auto comma = pair.find(',');
    points.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
  }
  return points;
}

// Keyed by the panel's id, so a second plot area in the same panel would replace the first and the
// size counts panels, not rectangles. Coordinates are taken as written, with no transform applied,
// the same as in pointsOf; that is why the two can be compared directly.
std::map<std::string, Box> plotAreas(const std::vector<Element>& elements) {
  std::map<std::string, Box> areas;
  for (const auto& e : elements) {
    if (e.name != "rect" || e.attributes.count("class") == 0 ||
        e.attributes.at("class") != "plot-area") {
      continue;
    }
    const double x = std::stod(e.attributes.at("x")), y = std::stod(e.attributes.at("y"));
    areas[e.panel] = {x, y, x + std::stod(e.attributes.at("width")),
                      y + std::stod(e.attributes.at("height"))};
  }
  return areas;
}

// The class must match as a whole, so an element with two class names is not found. The copies
// come in document order, and callers depend on it: the pieces of a broken curve run from left to
// right, and the curves of an overlay go by design.
std::vector<Element> polylines(const std::vector<Element>& elements, const std::string& name) {
  std::vector<Element> found;
  for (const auto& e : elements) {
    if (e.name == "polyline" && e.attributes.count("class") && e.attributes.at("class") == name) {
      found.push_back(e);
    }
  }
  return found;
}

TEST(ResponseSvg, EachCurveInItsPanelWithAPointARowInsideThePlotArea) {
  const auto elements = elementsOf(responseSvgChart(knownPlot()));
  const auto areas = plotAreas(elements);
  ASSERT_EQ(areas.size(), 4u);
  // Class of the curve, then id of its panel. The three ports share a panel.
  const std::pair<const char*, const char*> curves[] = {
      {"spl", "spl"},   {"excursion", "excursion"}, {"vp1", "ports"},
      {"vp2", "ports"}, {"vp3", "ports"},           {"impedance", "impedance"}};
  for (const auto& [name, panel] : curves) {
    SCOPED_TRACE(name);
    const auto lines = polylines(elements, name);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].panel, panel);
    const Box box = areas.at(panel);
    const auto points = pointsOf(lines[0]);
    EXPECT_EQ(points.size(), 41u);
    for (const auto& [x, y] : points) {
      // The slack of 0.05 is half a tenth, as much as a coordinate can be off when it is rounded
      // to one decimal.
      EXPECT_TRUE(x >= box.left - 0.05 && x <= box.right + 0.05 && y >= box.top - 0.05 &&
                  y <= box.bottom + 0.05)
          << x << "," << y;
    }
    // Across the whole shared frequency axis, in ascending F.
    EXPECT_NEAR(points.front().first, box.left, 0.05);
    EXPECT_NEAR(points.back().first, box.right, 0.05);
    // Pairs compare by x first, so this holds when no point lies to the left of the one before it.
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end()));
  }
  // Every panel the same width: one frequency axis.
  for (const auto& [panel, box] : areas) {
    EXPECT_EQ(box.left, areas.begin()->second.left) << panel;
    EXPECT_EQ(box.right, areas.begin()->second.right) << panel;
  }
}

TEST(ResponseSvg, TheMarkersStandAtF1AndF2InEveryPanel) {
  const auto elements = elementsOf(responseSvgChart(knownPlot()));
  const auto areas = plotAreas(elements);
  const auto markers = polylines(elements, "marker");
  // Two markers in each of four panels.
  ASSERT_EQ(markers.size(), 8u);
  for (const auto& marker : markers) {
    const auto points = pointsOf(marker);
    ASSERT_EQ(points.size(), 2u);
    const Box box = areas.at(marker.panel);
    // 100 Hz half way along 10 Hz .. 1 kHz, 10^2.5 Hz three quarters.
    const double x = points[0].first;
    // Either place will do for a marker, as its element does not say here whether it stands for F1
    // or F2. On the log axis 100 Hz is 1 of 2 decades along and 10^2.5 Hz is 1.5 of 2.
    EXPECT_TRUE(std::fabs(x - (box.left + (box.right - box.left) / 2)) < 0.06 ||
                std::fabs(x - (box.left + (box.right - box.left) * 3 / 4)) < 0.06)
        << x;
    EXPECT_EQ(points[1].first, x);
    EXPECT_EQ(points[0].second, box.top);
    EXPECT_EQ(points[1].second, box.bottom);
  }
  // A marker off the axis is left out.
  ResponsePlot plot = knownPlot();
  // The axis ends at the last row, 1 kHz, so 2000 Hz has no place on it and the four markers of F1
  // remain.
  plot.F2 = 2000;
  EXPECT_EQ(polylines(elementsOf(responseSvgChart(plot)), "marker").size(), 4u);
}

TEST(ResponseSvg, TheLimitsAreWhereTheirValuesAreOnTheCurves) {
  const auto elements = elementsOf(responseSvgChart(knownPlot()));
  const auto limits = polylines(elements, "limit");
  ASSERT_EQ(limits.size(), 2u);
  // At k = 20 the excursion is Xmax and port 1 the 5 % of c.
  const std::pair<const char*, const char*> atLimit[] = {{"excursion", "excursion"},
                                                         {"vp1", "ports"}};
  for (const auto& [curve, panel] : atLimit) {
    SCOPED_TRACE(curve);
    const auto limit = std::find_if(limits.begin(), limits.end(),
                                    [&](const Element& e) { return e.panel == panel; });
    ASSERT_NE(limit, limits.end());
    const auto line = pointsOf(*limit);
    ASSERT_EQ(line.size(), 2u);
    // A limit is a level line, so both of its ends have the same y.
    EXPECT_EQ(line[0].second, line[1].second);
    const auto points = pointsOf(polylines(elements, curve)[0]);
    // The curve has a point a row, so index 20 is the row at k = 20, with an excursion of 6 and a
    // speed of 17 in port 1. Both points must lie on their limit's line to within rounding.
    EXPECT_NEAR(points[20].second, line[0].second, 0.051);
  }
  ResponsePlot plot = knownPlot();
  // Xmax is optional. Without it the excursion panel has no line to draw, while the ports' limit
  // does not depend on it and stays.
  plot.xmax.reset();
  const auto without = polylines(elementsOf(responseSvgChart(plot)), "limit");
  ASSERT_EQ(without.size(), 1u);
  EXPECT_EQ(without[0].panel, "ports");
}

TEST(ResponseSvg, ANonFiniteValueBreaksOnlyItsOwnCurve) {
  ResponsePlot plot = knownPlot();
  plot.rows[10].SPL = kNaN;
  const auto elements = elementsOf(responseSvgChart(plot));
  const auto spl = polylines(elements, "spl");
  // The curve is cut at row 10 and not bridged: rows 0 to 9 make a piece of 10 points and rows 11
  // to 40 one of 30, which with the missing row are the 41. The other quantities of row 10 are
  // still finite, so their curves stay whole.
  ASSERT_EQ(spl.size(), 2u);
  EXPECT_EQ(pointsOf(spl[0]).size(), 10u);
  EXPECT_EQ(pointsOf(spl[1]).size(), 30u);
  EXPECT_EQ(polylines(elements, "impedance").size(), 1u);
}

TEST(ResponseSvg, TheLegendNamesThePortsInTheirCurvesColours) {
  const std::string svg = responseSvgChart(knownPlot());
  const auto elements = elementsOf(svg);
  std::vector<std::string> legendColours;
  bool inLegend = false;
  for (const auto& e : elements) {
    // A group's end is not in the list, so the legend lasts until the next g of another class
    // opens. Lines in between are the samples of the legend, in the order of its entries.
    if (e.name == "g")
      inLegend = e.attributes.count("class") && e.attributes.at("class") == "legend";
    if (inLegend && e.name == "line") legendColours.push_back(e.attributes.at("stroke"));
  }
  std::vector<std::string> curveColours;
  for (const char* name : {"vp1", "vp2", "vp3"}) {
    curveColours.push_back(polylines(elements, name)[0].attributes.at("stroke"));
  }
  EXPECT_EQ(legendColours, curveColours);
  // A set drops duplicates, so a size of 3 means that the three colours differ.
  EXPECT_EQ(std::set<std::string>(curveColours.begin(), curveColours.end()).size(), 3u);
  // The brackets on both sides tie the match to the whole text of an element: ">10<" is not
  // satisfied by 100.
  for (const char* text :
       {">port 1: V1 to the outside<", ">port 2: V1 to V2<", ">port 3: V2 to the outside<",
        ">SPL (dB)<", ">X (mm)<", ">Port air (m/s)<", ">Z (\u03A9)<", ">Frequency (Hz)<", ">10<",
        ">100<", ">1k<", ">A known box<", ">F1<", ">F2<"}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
  // The helpers read coordinates as they are written and would not follow a scaling, so the
  // comparisons above hold for a drawing without one.
  EXPECT_EQ(svg.find("scale("), std::string::npos);
  EXPECT_EQ(svg.find("vector-effect"), std::string::npos);
}

// The texts of the groups of one class, in order, each with its x.
std::vector<std::pair<double, std::string>> textsIn(const std::string& svg,
                                                    const std::string& group) {
  std::vector<std::pair<double, std::string>> texts;
  // The bracket is left open so that the group may carry more attributes after its class, as the
  // entries of an overlay's legend do. The class has to come first in the tag.
  const std::string start = "<g class=\"" + group + "\"";
  for (auto at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
    // Cuts at the first closing tag after the start, so a group with another group nested in it
    // would be read only up to the end of the inner one.
    const std::string inside = svg.substr(at, svg.find("</g>", at) - at);
    // Takes texts whose first attribute is x and whose content is plain. A text with an element
    // inside does not match and is skipped.
    const std::regex text(R"re(<text x="([-0-9.]+)"[^>]*>([^<]*)</text>)re");
    for (auto t = std::sregex_iterator(inside.begin(), inside.end(), text);
         t != std::sregex_iterator(); ++t) {
      texts.emplace_back(std::stod((*t)[1]), (*t)[2]);
    }
  }
  return texts;
}

TEST(ResponseSvg, OneFrequencyIsADotInEachPanelOnSensibleAxes) {
  ResponsePlot plot = knownPlot();
  // A line needs two points, so a single row has to appear as a circle in the same class instead.
  // The full plot is drawn alongside as the source of the colours the dots must have.
  plot.rows = {plot.rows[20]};  // 100 Hz
  const std::string svg = responseSvgChart(plot);
  const auto elements = elementsOf(svg);
  const auto areas = plotAreas(elements);
  const auto known = elementsOf(responseSvgChart(knownPlot()));
  for (const char* curve : {"spl", "excursion", "vp1", "vp2", "vp3", "impedance"}) {
    SCOPED_TRACE(curve);
    EXPECT_TRUE(polylines(elements, curve).empty());
    const auto dot = std::find_if(elements.begin(), elements.end(), [&](const Element& e) {
      return e.name == "circle" && e.attributes.count("class") && e.attributes.at("class") == curve;
    });
    ASSERT_NE(dot, elements.end());
    const Box box = areas.at(dot->panel);
    const double x = std::stod(dot->attributes.at("cx")), y = std::stod(dot->attributes.at("cy"));
    // Half way along a decade around it, inside the value axis.
    EXPECT_NEAR(x, (box.left + box.right) / 2, 0.06);
    EXPECT_TRUE(y >= box.top && y <= box.bottom) << y;
    EXPECT_EQ(dot->attributes.at("fill"), polylines(known, curve)[0].attributes.at("stroke"));
  }
  // Numbers on both axes: the frequencies about 100 Hz, two or more values a panel.
  std::vector<std::string> numbers;
  for (const auto& [x, text] : textsIn(svg, "x-ticks")) numbers.push_back(text);
  // The axis reaches half a decade to either side, from about 31.6 to 316 Hz. Of the numbers 1, 2
  // and 5 times a power of ten, 50, 100 and 200 lie inside, while 20 and 500 fall outside.
  EXPECT_EQ(numbers, (std::vector<std::string>{"50", "100", "200"}));
  EXPECT_GE(textsIn(svg, "y-ticks").size(), 4u * 2);
  // The text chart draws its dot too.
  const std::string text = responseTextChart(plot, false);
  // The ASCII chart draws a curve with stars, and neither the title nor the axes contain one, so a
  // count over the whole text counts the curve's cells.
  EXPECT_EQ(std::count(text.begin(), text.end(), '*'), 1) << text;
}

TEST(ResponseCharts, FrequenciesOverManyDecadesAreNamedShortAndApart) {
  // 1 Hz to 1e30 Hz: 31 decades on one axis.
  ResponsePlot plot = knownPlot();
  plot.rows.clear();
  for (int k = 0; k <= 60; ++k) {
    // Half a decade a row, from 10^0 to 10^30. The level runs through 80 to 86 again and again,
    // and the other values are constant, as the frequency axis is what matters here.
    plot.rows.push_back({std::pow(10.0, k / 2.0), 80.0 + k % 7, 1, 1, 1, 1, 8});
  }
  // Set outright, so that the top of the axis is 1e30 to the last bit, whatever pow returns.
  plot.rows.back().F = 1e30;
  const std::string svg = responseSvgChart(plot);
  const auto numbers = textsIn(svg, "x-ticks");
  ASSERT_GE(numbers.size(), 4u);
  EXPECT_EQ(numbers.front().second, "1");
  // At 12 px, a digit or letter is 7.7 px wide at the most (M 10.4 px).
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    SCOPED_TRACE(numbers[i].second);
    EXPECT_LE(numbers[i].second.size(), 4u);
    if (i == 0) continue;
    const auto& [x0, a] = numbers[i - 1];
    const auto& [x1, b] = numbers[i];
    // Half the width of both texts, for labels centred on their ticks. Between "1" and "1e3", for
    // example, that is (1 + 3) * 7.7 / 2 = 15.4 px, so their ticks must stand more than 17.4 px
    // apart.
    const double half = (a.size() + b.size()) * 7.7 / 2;
    EXPECT_GT(x1 - x0, half + 2) << a << " at " << x0 << ", " << b << " at " << x1;
  }
  for (const bool utf8 : {false, true}) {
    const auto lines = linesOf(responseTextChart(plot, utf8));
    // The chart ends with the frequency labels, the line with F (Hz) and the line naming the
    // markers, so the labels are third from the end. This needs at least one marker on the axis,
    // which F1 at 100 Hz and F2 at 316 Hz provide.
    const std::string& line = lines[lines.size() - 3];
    std::istringstream words(line);
    std::vector<std::string> labels;
    for (std::string word; words >> word;) labels.push_back(word);
    ASSERT_GE(labels.size(), 4u) << line;
    EXPECT_EQ(labels.front(), "1") << line;
    for (const auto& label : labels) EXPECT_LE(label.size(), 4u) << line;
    EXPECT_EQ(line.find("00k"), std::string::npos) << line;
  }
}

TEST(ResponseSvg, TheMaximumLevelBesideTheLevelWhereTheRowsHaveIt) {
  // Without it (the rows' MAXSPL not finite): no curve and no legend in the level's panel.
  const auto plain = elementsOf(responseSvgChart(knownPlot()));
  EXPECT_TRUE(polylines(plain, "maxspl").empty());
  for (const auto& e : plain)
    EXPECT_FALSE(e.panel == "spl" && e.attributes.count("class") &&
                 e.attributes.at("class") == "legend");
  // With it, 20 dB over the level but for the first five rows: drawn in
  // the level's panel on the same axis, above the level, a point a row
  // that has it, both named in their colours.
  ResponsePlot plot = knownPlot();
  // Rows 0 to 4 keep the value that is not finite and get no point, which leaves 41 - 5 = 36.
  // Point k of the maximum thus belongs to row k + 5, and the loop below compares it with that
  // point of the level's curve.
  for (std::size_t k = 5; k < plot.rows.size(); ++k) plot.rows[k].MAXSPL = plot.rows[k].SPL + 20;
  const std::string svg = responseSvgChart(plot);
  const auto elements = elementsOf(svg);
  const auto most = polylines(elements, "maxspl");
  ASSERT_EQ(most.size(), 1u);
  EXPECT_EQ(most[0].panel, "spl");
  const auto top = pointsOf(most[0]);
  const auto level = pointsOf(polylines(elements, "spl")[0]);
  ASSERT_EQ(top.size(), 36u);
  const Box box = plotAreas(elements).at("spl");
  for (std::size_t k = 0; k < top.size(); ++k) {
    EXPECT_EQ(top[k].first, level[k + 5].first);
    EXPECT_LT(top[k].second, level[k + 5].second);  // higher on the page
    EXPECT_GE(top[k].second, box.top - 0.05);
  }
  std::vector<std::string> legend;
  bool inLegend = false;
  for (const auto& e : elements) {
    if (e.name == "g")
      inLegend =
          e.panel == "spl" && e.attributes.count("class") && e.attributes.at("class") == "legend";
    // The level's sample has to come before the maximum's, so the order counts as well as the
    // colours.
    if (inLegend && e.name == "line") legend.push_back(e.attributes.at("stroke"));
  }
  EXPECT_EQ(legend, (std::vector<std::string>{polylines(elements, "spl")[0].attributes.at("stroke"),
                                              most[0].attributes.at("stroke")}));
  EXPECT_NE(svg.find(">the most within the limits<"), std::string::npos);
}

TEST(ResponseText, AStraightRiseOnTheLogAxisWithTheMarkers) {
  // 60 dB at 10 Hz to 100 dB at 1 kHz: 80 dB on the F1 column (100 Hz, half
  // way), 90 dB on the F2 column (10^2.5 Hz, three quarters of the way).
  ResponsePlot plot = knownPlot();
  // The plot is 73 columns wide, 0 to 72, so F1 stands at column 36 and F2 at 54. The 17 rows from
  // 60 to 100 dB are 2.5 dB apart. Where the curve crosses a marker, the star takes the cell and
  // the colon is not drawn. The comparison covers the blanks too, so a line may not end in
  // padding.
  EXPECT_EQ(responseTextChart(plot, false), R"(A known box
SPL (dB)
100 +                                    :                 :               ***
    |                                    :                 :           *****
    |                                    :                 :      *****
    |                                    :                 :  *****
 90 +                                    :               *****
    |                                    :           ***** :
    |                                    :      *****      :
    |                                    :  *****          :
 80 +                                  *****               :
    |                              ***** :                 :
    |                         *****      :                 :
    |                     *****          :                 :
 70 +                *****               :                 :
    |            *****                   :                 :
    |       *****                        :                 :
    |   *****                            :                 :
 60 +***                                 :                 :
    ++-----------------------------------+-----------------------------------+
    10                                  100                                 1k
                                                                        F (Hz)
: F1 = 100 Hz, F2 = 316.2 Hz
)");
}

TEST(ResponseText, FitsATerminalInBrailleOrAscii) {
  ResponsePlot plot = knownPlot();
  // Wider than the 80 columns allowed below, so the title has to be shortened to pass.
  plot.title = std::string(100, 'T');
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ASCII");
    const std::string chart = responseTextChart(plot, utf8);
    const auto lines = linesOf(chart);
    EXPECT_LE(lines.size(), 24u);
    for (const auto& line : lines) EXPECT_LE(columnsOf(line), 80u) << line;
    // Works in both directions: the ASCII chart may not contain a byte of 0x80 or above, and the
    // UTF-8 chart must contain at least one.
    EXPECT_EQ(std::all_of(chart.begin(), chart.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }),
              !utf8);
    // Braille patterns run from U+2800 to U+28FF, which in UTF-8 begin with E2 and then A0, A1, A2
    // or A3. They are expected in the UTF-8 chart and ruled out in the other.
    EXPECT_EQ(chart.find("\xE2\xA0") != std::string::npos ||
                  chart.find("\xE2\xA1") != std::string::npos ||
                  chart.find("\xE2\xA2") != std::string::npos ||
                  chart.find("\xE2\xA3") != std::string::npos,
              utf8);
  }
  plot.rows.clear();
  // A plot without rows gives a message as its last line instead of an exception.
  EXPECT_EQ(linesOf(responseTextChart(plot, false)).back(), "no response to plot");
}

// The plot columns of an ASCII chart where the curve has a point, counted
// from the first column right of the axis, and the number of plot columns.
struct CurveColumns {
  std::set<std::size_t> columns;
  std::size_t width = 0;
};

// Finds the axis line by its "+-" and takes its first mark as the column of the value axis. In the
// picture above that is column 4 of a line of 78 characters, which leaves 78 - 4 - 1 = 73 plot
// columns. Stars are then collected from the whole chart, so a title with a star to the right of
// the axis would be counted as curve.
CurveColumns curveColumns(const std::string& chart) {
  CurveColumns found;
  const auto lines = linesOf(chart);
  std::size_t corner = std::string::npos;
  for (const auto& line : lines) {
    if (line.find("+-") != std::string::npos) {
      corner = line.find_first_not_of(' ');
      found.width = line.size() - corner - 1;
      break;
    }
  }
  for (const auto& line : lines) {
    // Without an axis line the result stays empty. That test comes first because npos + 1 wraps
    // round to 0.
    if (corner == std::string::npos || line.size() <= corner + 1) continue;
    for (std::size_t c = corner + 1; c < line.size(); ++c) {
      if (line[c] == '*') found.columns.insert(c - corner - 1);
    }
  }
  return found;
}

// Plots that the command line never makes but the chart takes: each charts
// its curve where it belongs, fitting the terminal, with numbers in the SVG.
struct EdgePlot {
  const char* what;
  std::vector<ResponseRow> rows;
  // One frequency: the curve stands in the middle of its decade, or at its
  // left end when no number lies a half decade below.
  enum { anywhere, middle, left } where;
};

TEST(ResponseCharts, DrawValuesAtTheEndsOfTheDoubleRange) {
  // The two rows at 100 Hz differ by about 1e-13, too little to span an axis. Half a decade below
  // 5e-324 is smaller than half the smallest double and rounds to 0, which has no logarithm, so
  // that point stands at the left end. Half a decade above 1.7e308 is beyond the largest double,
  // so the place of such rows is left open.
  const std::vector<EdgePlot> plots = {
      {"two rows 1e-15 apart are one frequency",
       {{100, 80, 1, 1, 1, 1, 8}, {100 * (1 + 1e-15), 81, 1, 1, 1, 1, 8}},
       EdgePlot::middle},
      {"a row at the smallest subnormal frequency", {{5e-324, 80, 1, 1, 1, 1, 8}}, EdgePlot::left},
      {"a row at the largest frequency", {{1.7e308, 80, 1, 1, 1, 1, 8}}, EdgePlot::anywhere},
      {"rows at the largest frequencies",
       {{1e308, 80, 1, 1, 1, 1, 8}, {1.7e308, 81, 1, 1, 1, 1, 8}},
       EdgePlot::anywhere},
      {"a level of the smallest subnormal",
       {{10, 5e-324, 5e-324, 5e-324, 5e-324, 5e-324, 5e-324},
        {100, 5e-324, 5e-324, 5e-324, 5e-324, 5e-324, 5e-324}},
       EdgePlot::anywhere},
  };
  for (const EdgePlot& p : plots) {
    SCOPED_TRACE(p.what);
    // F1 and F2 of 0 cannot stand on a log axis, so no markers are in play.
    ResponsePlot plot{"Edge", p.rows, 6.0, 17.0, 0, 0};
    const std::string chart = responseTextChart(plot, false);
    const auto lines = linesOf(chart);
    EXPECT_LE(lines.size(), 24u);
    for (const auto& line : lines) EXPECT_LE(columnsOf(line), 80u) << line;
    const CurveColumns curve = curveColumns(chart);
    ASSERT_FALSE(curve.columns.empty()) << chart;
    if (p.where != EdgePlot::anywhere) {
      // With 73 columns the middle is (73 - 1) / 2 = 36. The curve may lie one column to either
      // side, 35 to 37.
      const std::size_t at = p.where == EdgePlot::middle ? (curve.width - 1) / 2 : 0;
      // The 1 is added on this side because at is unsigned: at - 1 would wrap round for a curve at
      // the left end, where at is 0.
      EXPECT_GE(*curve.columns.begin() + 1, at) << chart;
      EXPECT_LE(*curve.columns.rbegin(), at + 1) << chart;
    }
    const std::string svg = responseSvgChart(plot);
    // Searches the whole drawing, titles and labels included, so a plot title containing either
    // string would fail here.
    EXPECT_EQ(svg.find("nan"), std::string::npos) << svg;
    EXPECT_EQ(svg.find("inf"), std::string::npos) << svg;
    // One curve: a line, or a dot where the rows are one frequency.
    const auto elements = elementsOf(svg);
    const auto dots = std::count_if(elements.begin(), elements.end(), [](const Element& e) {
      return e.name == "circle" && e.attributes.count("class") && e.attributes.at("class") == "spl";
    });
    EXPECT_EQ(polylines(elements, "spl").size() + static_cast<std::size_t>(dots), 1u) << svg;
  }
}

// n designs: the known box, each a few dB lower than the one before, its
// ports faster, its tunings higher.
ResponseOverlay knownOverlay(std::size_t n) {
  // Labels count up from 4, so three designs are named 4, 5 and 6, and their levels start at 60,
  // 57 and 54 dB. With n = 0 the overlay has no designs, which the test of the caller's errors
  // uses.
  ResponseOverlay overlay{"Designs side by side", "D (cm)", {}, 6.0, 17.0};
  for (std::size_t d = 0; d < n; ++d) {
    ResponseDesign design{std::to_string(4 + d), knownPlot().rows, 100.0 + 10 * d, 316.0 + 10 * d};
    for (auto& row : design.rows) {
      row.SPL -= 3.0 * d;
      row.VP2 += d;
    }
    overlay.designs.push_back(design);
  }
  return overlay;
}

// Lets a missing attribute compare as an empty text, so a solid line without a dash pattern still
// has a style to compare.
std::string attributeOr(const Element& e, const std::string& name) {
  return e.attributes.count(name) ? e.attributes.at(name) : "";
}

TEST(ResponseOverlaySvg, EachPanelACurveADesignInItsOwnColourAndStroke) {
  // Two designs, a middling number, and the twelve that are the most an overlay takes.
  for (const std::size_t n : {2u, 4u, 12u}) {
    SCOPED_TRACE(n);
    const std::string svg = responseSvgChart(knownOverlay(n));
    const auto elements = elementsOf(svg);
    const auto areas = plotAreas(elements);
    ASSERT_EQ(areas.size(), 4u);
    std::map<std::string, std::pair<std::string, std::string>> styleOf;  // by design
    const std::pair<const char*, const char*> curves[] = {{"spl", "spl"},
                                                          {"excursion", "excursion"},
                                                          {"vp-max", "ports"},
                                                          {"impedance", "impedance"}};
    for (const auto& [name, panel] : curves) {
      SCOPED_TRACE(name);
      const auto lines = polylines(elements, name);
      ASSERT_EQ(lines.size(), n);
      for (std::size_t d = 0; d < n; ++d) {
        const Element& line = lines[d];
        EXPECT_EQ(line.panel, panel);
        EXPECT_EQ(attributeOr(line, "data-design"), std::to_string(d + 1));
        const auto style =
            std::pair{attributeOr(line, "stroke"), attributeOr(line, "stroke-dasharray")};
        // The same design is drawn alike in every panel.
        const auto [known, fresh] = styleOf.emplace(std::to_string(d + 1), style);
        // emplace stores the style the first time a design turns up and leaves it alone after
        // that, so the later panels are compared with the first one.
        EXPECT_EQ(known->second, style);
        const Box box = areas.at(panel);
        const auto points = pointsOf(line);
        EXPECT_EQ(points.size(), 41u);
        for (const auto& [x, y] : points) {
          EXPECT_TRUE(x >= box.left - 0.05 && x <= box.right + 0.05 && y >= box.top - 0.05 &&
                      y <= box.bottom + 0.05);
        }
      }
    }
    // No two designs look alike.
    std::set<std::pair<std::string, std::string>> styles;
    for (const auto& [design, style] : styleOf) styles.insert(style);
    EXPECT_EQ(styles.size(), n);
    // No curve of one design's ports: the overlay draws the fastest.
    EXPECT_TRUE(polylines(elements, "vp1").empty());
    // Each design's F1 and F2 in every panel, in its colour.
    const auto markers = polylines(elements, "marker");
    EXPECT_EQ(markers.size(), 4 * 2 * n);
    for (std::size_t m = 0; m < markers.size(); ++m) {
      // Markers come panel by panel, within a panel design by design, two for each. With n = 4,
      // marker 13 gives 13 % 8 = 5 and 5 / 2 = 2, which is design 3.
      EXPECT_EQ(attributeOr(markers[m], "stroke"),
                styleOf.at(std::to_string(m % (2 * n) / 2 + 1)).first);
    }

    // The legend: its heading, then an entry a design in order, its line in
    // the design's colour and stroke before its label.
    std::vector<std::string> labels;
    for (const auto& [x, label] : textsIn(svg, "entry")) labels.push_back(label);
    std::vector<std::string> expected;
    for (std::size_t d = 0; d < n; ++d) expected.push_back(std::to_string(4 + d));
    EXPECT_EQ(labels, expected);
    EXPECT_NE(svg.find("<text class=\"legend-title\""), std::string::npos);
    EXPECT_NE(svg.find(">D (cm)</text>"), std::string::npos);
    std::string design;
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& e : elements) {
      if (e.name == "g" && attributeOr(e, "class") == "entry")
        design = attributeOr(e, "data-design");
      // The number is remembered from the entry's group to the first line after it and then
      // cleared, so an entry contributes one sample and lines outside the legend are passed over.
      if (e.name == "line" && !design.empty()) {
        EXPECT_EQ(std::pair(attributeOr(e, "stroke"), attributeOr(e, "stroke-dasharray")),
                  styleOf.at(design));
        entries.emplace_back(design, attributeOr(e, "stroke"));
        design.clear();
      }
    }
    EXPECT_EQ(entries.size(), n);
    // Below the frequency axis, inside the drawing.
    const double height = std::stod(elements[0].attributes.at("height"));
    for (const auto& e : elements) {
      // Picks the lines more than 40 below the last plot area. They carry the impedance panel's id
      // if no other panel opens after it, as elementsOf does not see a panel close.
      if (e.name == "line" && attributeOr(e, "x2") != "" && e.panel == "impedance" &&
          std::stod(e.attributes.at("y1")) > areas.at("impedance").bottom + 40) {
        EXPECT_LT(std::stod(e.attributes.at("y1")), height);
      }
    }
  }
}

TEST(ResponseOverlaySvg, ThePortsPanelDrawsEachDesignsFastestPort) {
  // The second overlay has the maximum worked out beforehand and put into port 1, with the other
  // two at 0, so both must draw the same curve. In the first design port 2 leads at k = 0 with 5,
  // port 1 at k = 20 with 17 and port 3 at k = 40 with 20.
  ResponseOverlay spread = knownOverlay(2), fastest = knownOverlay(2);
  for (auto& design : fastest.designs) {
    for (auto& row : design.rows) {
      row.VP1 = std::max({row.VP1, row.VP2, row.VP3});
      row.VP2 = row.VP3 = 0;
    }
  }
  // The third port is the fastest of a few rows, the first of others.
  for (auto* overlay : {&spread, &fastest}) {
    // Row 30 had 15 as its highest speed. The 30 goes into both overlays, so their value axes
    // stretch alike and the points can be compared exactly.
    overlay->designs[0].rows[30].VP3 = 30;
  }
  fastest.designs[0].rows[30].VP1 = 30;
  const auto a = polylines(elementsOf(responseSvgChart(spread)), "vp-max");
  const auto b = polylines(elementsOf(responseSvgChart(fastest)), "vp-max");
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  for (std::size_t d = 0; d < 2; ++d) EXPECT_EQ(pointsOf(a[d]), pointsOf(b[d])) << d;
}

TEST(ResponseOverlay, NoDesignOrMoreThanTheMostIsTheCallersError) {
  // Pins the limit itself, so that a change of it is noticed. Both chart functions must refuse 0
  // and 13 designs, and the SVG must still accept 12.
  EXPECT_EQ(kMaxOverlay, 12u);
  for (const std::size_t n : {std::size_t{0}, kMaxOverlay + 1}) {
    SCOPED_TRACE(n);
    EXPECT_THROW(responseSvgChart(knownOverlay(n)), std::invalid_argument);
    EXPECT_THROW(responseTextChart(knownOverlay(n), true), std::invalid_argument);
  }
  EXPECT_NO_THROW(responseSvgChart(knownOverlay(kMaxOverlay)));
}

TEST(ResponseOverlayText, ALetterADesignAndTheLegendBelow) {
  ResponseOverlay overlay = knownOverlay(3);
  // Row 4 falls at column 4 / 40 * 72 = 7.2 and row 6 at 10.8, so C stops at column 7 and starts
  // again at 11 in the picture below. A and B run on through the gap.
  overlay.designs[2].rows[5].SPL = kNaN;  // a gap in C alone
  // 60 to 100 dB, 57 to 97 and 54 to 94, the later letter over the earlier.
  EXPECT_EQ(responseTextChart(overlay, false), R"(Designs side by side
SPL (dB)
100 +                                                                     AAAA
    |                                                               AAAAAABBBB
    |                                                         AAAAAABBBBBCCCCC
 90 +                                                   AAAAAABBBBBCCCCCCC
    |                                             AAAAAABBBBBCCCCCCC
    |                                       AAAAAABBBBBCCCCCCC
 80 +                                 AAAAAABBBBBCCCCCCC
    |                           AAAAAABBBBBCCCCCCC
    |                     AAAAAABBBBBCCCCCCC
 70 +               AAAAAABBBBBCCCCCCC
    |         AAAAAABBBBBCCCCCCC
    |   AAAAAABBBBBCCCCCCC
 60 +AAABBBBBB  CCC
    |BBCCCCCC
    |CCC
 50 +
    ++-----------------------------------+-----------------------------------+
    10                                  100                                 1k
                                                                        F (Hz)
D (cm):  A 4  B 5  C 6
)");
  // Box drawing for the axes, the same letters.
  const std::string utf8 = responseTextChart(overlay, true);
  // The line feed right after the last C shows that the row has no trailing blanks.
  EXPECT_NE(utf8.find(" 60 \u2524AAABBBBBB  CCC\n"), std::string::npos) << utf8;
}

TEST(ResponseOverlayText, TwelveDesignsWithLongNamesFitATerminal) {
  ResponseOverlay overlay = knownOverlay(kMaxOverlay);
  // Title and labels are each too long to be shown in full for twelve designs, so the chart has to
  // shorten them and still keep within 24 lines of 80 columns.
  overlay.legendTitle = "the rows of a batch file named at length";
  for (std::size_t d = 0; d < overlay.designs.size(); ++d) {
    overlay.designs[d].label =
        "row " + std::to_string(d + 1) + ": a name far too long for a legend";
  }
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ASCII");
    const std::string chart = responseTextChart(overlay, utf8);
    const auto lines = linesOf(chart);
    EXPECT_LE(lines.size(), 24u);
    for (const auto& line : lines) EXPECT_LE(columnsOf(line), 80u) << line;
    // Every letter on the chart, and named once in the legend that ends it.
    std::string legend;
    // Walks up from the last line to the one with F (Hz) and puts each line in front of those
    // already gathered, which restores their order.
    for (auto line = lines.rbegin();
         line != lines.rend() && line->find("F (Hz)") == std::string::npos; ++line) {
      legend = *line + "\n" + legend;
    }
    for (std::size_t d = 0; d < kMaxOverlay; ++d) {
      // For example "A row 1: " and "L row 12: ": the cut may not reach into the part that tells
      // the designs apart.
      const std::string entry =
          std::string(1, "ABCDEFGHIJKL"[d]) + " row " + std::to_string(d + 1) + ": ";
      EXPECT_NE(legend.find(entry), std::string::npos) << entry << "\n" << legend;
    }
    // The labels end in this word and the legend's title does not contain it, so finding it would
    // mean that a label was printed in full.
    EXPECT_EQ(legend.find("legend"), std::string::npos) << "the names are cut";
    EXPECT_NE(legend.find(utf8 ? "\u2026" : "..."), std::string::npos) << legend;
    EXPECT_EQ(std::all_of(chart.begin(), chart.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }),
              !utf8);
    EXPECT_EQ(chart.find("\xE2\xA0") != std::string::npos, false) << "one mark a cell, no braille";
  }
}
}  // namespace
}  // namespace dualreflex
