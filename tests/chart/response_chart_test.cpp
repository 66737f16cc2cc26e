#include "chart/response_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chart_text.h"

namespace dualreflex {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 41 frequencies from 10 Hz to 1 kHz, 20 a decade; every quantity a smooth
// function of k, and at k = 20 (100 Hz) the excursion at Xmax and port 1 at
// the limit.
ResponsePlot knownPlot() {
  ResponsePlot plot{"A known box", {}, 6.0, 17.0, 100, 316.227766016838};
  for (int k = 0; k <= 40; ++k) {
    const double u = k / 20.0;
    plot.rows.push_back({10 * std::pow(10.0, u), 60 + 20 * u, 12 * (2 - u) / (1 + u),
                         17 * (1 - (u - 1) * (u - 1)), 5 + 3 * u, 10 * u, 4 + 20 * (u - 1) * (u - 1)});
  }
  return plot;
}

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string panel;  // the id of the panel it is in, if any
};

// Every start tag of the document, in order, with its attributes.
std::vector<Element> elementsOf(const std::string& svg) {
  std::vector<Element> elements;
  const std::regex tag(R"(<([a-z]+)((?:\s+[a-zA-Z0-9:-]+="[^"]*")*)\s*/?>)");
  const std::regex attribute(R"(([a-zA-Z0-9:-]+)="([^"]*)\")");
  std::string panel;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), tag); it != std::sregex_iterator();
       ++it) {
    Element e{(*it)[1], {}, ""};
    const std::string attributes = (*it)[2];
    for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
         a != std::sregex_iterator(); ++a) {
      e.attributes[(*a)[1]] = (*a)[2];
    }
    if (e.name == "g" && e.attributes["class"] == "panel") panel = e.attributes["id"];
    e.panel = panel;
    elements.push_back(e);
  }
  return elements;
}

struct Box {
  double left, top, right, bottom;
};

std::vector<std::pair<double, double>> pointsOf(const Element& e) {
  std::vector<std::pair<double, double>> points;
  std::istringstream in(e.attributes.at("points"));
  for (std::string pair; in >> pair;) {
    const auto comma = pair.find(',');
    points.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
  }
  return points;
}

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
  const std::pair<const char*, const char*> curves[] = {
      {"spl", "spl"}, {"excursion", "excursion"}, {"vp1", "ports"},
      {"vp2", "ports"}, {"vp3", "ports"}, {"impedance", "impedance"}};
  for (const auto& [name, panel] : curves) {
    SCOPED_TRACE(name);
    const auto lines = polylines(elements, name);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].panel, panel);
    const Box box = areas.at(panel);
    const auto points = pointsOf(lines[0]);
    EXPECT_EQ(points.size(), 41u);
    for (const auto& [x, y] : points) {
      EXPECT_TRUE(x >= box.left - 0.05 && x <= box.right + 0.05 && y >= box.top - 0.05 &&
                  y <= box.bottom + 0.05)
          << x << "," << y;
    }
    // Across the whole shared frequency axis, in ascending F.
    EXPECT_NEAR(points.front().first, box.left, 0.05);
    EXPECT_NEAR(points.back().first, box.right, 0.05);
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
  ASSERT_EQ(markers.size(), 8u);
  for (const auto& marker : markers) {
    const auto points = pointsOf(marker);
    ASSERT_EQ(points.size(), 2u);
    const Box box = areas.at(marker.panel);
    // 100 Hz half way along 10 Hz .. 1 kHz, 10^2.5 Hz three quarters.
    const double x = points[0].first;
    EXPECT_TRUE(std::fabs(x - (box.left + (box.right - box.left) / 2)) < 0.06 ||
                std::fabs(x - (box.left + (box.right - box.left) * 3 / 4)) < 0.06)
        << x;
    EXPECT_EQ(points[1].first, x);
    EXPECT_EQ(points[0].second, box.top);
    EXPECT_EQ(points[1].second, box.bottom);
  }
  // A marker off the axis is left out.
  ResponsePlot plot = knownPlot();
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
    EXPECT_EQ(line[0].second, line[1].second);
    const auto points = pointsOf(polylines(elements, curve)[0]);
    EXPECT_NEAR(points[20].second, line[0].second, 0.051);
  }
  ResponsePlot plot = knownPlot();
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
    if (e.name == "g") inLegend = e.attributes.count("class") && e.attributes.at("class") == "legend";
    if (inLegend && e.name == "line") legendColours.push_back(e.attributes.at("stroke"));
  }
  std::vector<std::string> curveColours;
  for (const char* name : {"vp1", "vp2", "vp3"}) {
    curveColours.push_back(polylines(elements, name)[0].attributes.at("stroke"));
  }
  EXPECT_EQ(legendColours, curveColours);
  EXPECT_EQ(std::set<std::string>(curveColours.begin(), curveColours.end()).size(), 3u);
  for (const char* text : {">port 1: V1 to the outside<", ">port 2: V1 to V2<",
                           ">port 3: V2 to the outside<", ">SPL (dB)<", ">X (mm)<",
                           ">Port air (m/s)<", ">Z (\u03A9)<", ">Frequency (Hz)<", ">10<",
                           ">100<", ">1k<", ">A known box<", ">F1<", ">F2<"}) {
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(svg.find("scale("), std::string::npos);
  EXPECT_EQ(svg.find("vector-effect"), std::string::npos);
}

TEST(ResponseSvg, TheMaximumLevelBesideTheLevelWhereTheRowsHaveIt) {
  // Without it (the rows' MAXSPL not finite): no curve and no legend in the level's panel.
  const auto plain = elementsOf(responseSvgChart(knownPlot()));
  EXPECT_TRUE(polylines(plain, "maxspl").empty());
  for (const auto& e : plain)
    EXPECT_FALSE(e.panel == "spl" && e.attributes.count("class") && e.attributes.at("class") == "legend");
  // With it, 20 dB over the level but for the first five rows: drawn in
  // the level's panel on the same axis, above the level, a point a row
  // that has it, both named in their colours.
  ResponsePlot plot = knownPlot();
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
    if (e.name == "g") inLegend = e.panel == "spl" && e.attributes.count("class") && e.attributes.at("class") == "legend";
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
  plot.title = std::string(100, 'T');
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "ASCII");
    const std::string chart = responseTextChart(plot, utf8);
    const auto lines = linesOf(chart);
    EXPECT_LE(lines.size(), 24u);
    for (const auto& line : lines) EXPECT_LE(columnsOf(line), 80u) << line;
    EXPECT_EQ(std::all_of(chart.begin(), chart.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }),
              !utf8);
    EXPECT_EQ(chart.find("\xE2\xA0") != std::string::npos || chart.find("\xE2\xA1") != std::string::npos ||
                  chart.find("\xE2\xA2") != std::string::npos ||
                  chart.find("\xE2\xA3") != std::string::npos,
              utf8);
  }
  plot.rows.clear();
  EXPECT_EQ(linesOf(responseTextChart(plot, false)).back(), "no response to plot");
}

}  // namespace
}  // namespace dualreflex
