/*
 * Draws a planned loudspeaker box as one SVG picture, a front view beside a side section, and
 * supplies the names of panels and units. The constructor picks one scale for both views, and
 * small helpers turn box lengths into pixels. Drawing then goes in layers into a shared SVG
 * writer: walls, partition, driver, ports, dimension lines, and words last. Later shapes paint
 * over earlier ones, so that order is part of the result. Each layer opens its own group and
 * closes it before the next begins.
 */
#include "box_drawing/box_drawing.h"

#include <algorithm>

#include "base/printed_number.h"
#include "base/text.h"
#include "chart/svg_writer.h"

namespace dualreflex::build_plan {

const char* panelName(PanelKind kind) {
  // There is no default case, so a compiler can warn when a new PanelKind has no name here; a
  // value outside the enumeration gets the empty string.
  switch (kind) {
    case PanelKind::top: return "top";
    case PanelKind::bottom: return "bottom";
    case PanelKind::side: return "side";
    case PanelKind::frontBaffle: return "front baffle";
    case PanelKind::back: return "back";
    case PanelKind::partition: return "partition";
  }
  return "";
}

const char* lengthUnitName(Units units) { return units == Units::centimetreLitre ? "cm" : "in"; }
const char* volumeUnitName(Units units) { return units == Units::centimetreLitre ? "L" : "ft3"; }

namespace {

constexpr double kWidth = 960, kHeight = 720;
// Margins in pixels around the two views. The left one holds the height dimension, the gap the
// front ports' lengths, the right one the chamber heights and port 2's length, and the bottom one
// the widths and four lines of words.
constexpr double kLeft = 90, kTop = 80, kGap = 150, kRight = 130, kBottom = 150;
constexpr const char* kFonts = "DejaVu Sans, Verdana, sans-serif";
// Each kind of stroke has a colour of its own.
constexpr const char* kWood = "#d8c8a8";
constexpr const char* kWoodEdge = "#8b4513";
constexpr const char* kPartitionEdge = "#8e44ad";
constexpr const char* kDriverEdge = "#1f5f8b";
constexpr const char* kDriverFill = "#dde4ea";
constexpr const char* kPortEdge = "#c0392b";
constexpr const char* kDimension = "#2e7d32";
constexpr const char* kInk = "#111111";

// Holds the request and the plan by reference, so both must outlive it. The drawing is built up in
// svg_, so an object serves for one call of draw().
class Drawing {
 public:
  Drawing(const BoxRequest& request, const BuildPlan& plan) : r_(request), p_(plan) {
    const Size& o = plan.outer;
    // The tighter direction sets the scale. Across, 960 - 90 - 150 - 130 leaves 590 pixels;
    // upwards, 720 - 80 - 150 leaves 490. A box 30 wide, 40 deep and 60 high gets min(590 / 70,
    // 490 / 60), about 8.17 pixels per unit.
    scale_ = std::min((kWidth - kLeft - kGap - kRight) / (o.width + o.depth),
                      (kHeight - kTop - kBottom) / o.height);
    frontX_ = kLeft;
    sectionX_ = kLeft + scale_ * o.width + kGap;
    decimals_ = request.units == Units::centimetreLitre ? 1 : 2;
  }

  std::string draw(std::string_view title);

 private:
  // Pixels of a place measured from the inner left wall (front view), the
  // outer front (section) and the inner bottom (both).
  double frontX(double x) const { return frontX_ + scale_ * (p_.wall + x); }
  double sectionX(double z) const { return sectionX_ + scale_ * z; }
  // SVG's y grows downwards while `up` grows upwards from the inner bottom, hence the subtraction.
  // y(-wall) is the box's underside, and y(outer.height - wall) is its top, exactly kTop.
  double y(double up) const { return kTop + scale_ * (p_.outer.height - p_.wall - up); }
  double px(double length) const { return scale_ * length; }
  std::string number(double value) const { return printedF(value, decimals_); }
  std::string length(double value) const {
    // The string from number() is held by address only; it lasts until this whole expression ends,
    // which is long enough for filled().
    return filled("{} {}", {number(value), lengthUnitName(r_.units)});
  }

  // Takes two opposite corners in either order, since SVG allows no negative width or height. The
  // size is the difference of the two converted edges, not the converted difference, so panels
  // that share an edge have it converted alike.
  void rect(double x0, double y0, double x1, double y1) {
    svg_.open("rect")
        .attribute("x", toTenth(std::min(x0, x1)))
        .attribute("y", toTenth(std::min(y0, y1)))
        .attribute("width", toTenth(std::max(x0, x1)) - toTenth(std::min(x0, x1)))
        .attribute("height", toTenth(std::max(y0, y1)) - toTenth(std::min(y0, y1)))
        .close();
  }
  void line(double x0, double y0, double x1, double y1) {
    svg_.open("line")
        .attribute("x1", x0)
        .attribute("y1", y0)
        .attribute("x2", x1)
        .attribute("y2", y1)
        .close();
  }
  void circle(double cx, double cy, double radius) {
    svg_.open("circle").attribute("cx", cx).attribute("cy", cy).attribute("r", radius).close();
  }
  void text(double x, double yy, const char* anchor, const std::string& content) {
    svg_.open("text").attribute("x", x).attribute("y", yy);
    // An empty anchor leaves the attribute out, and SVG then starts the text at x.
    if (*anchor) svg_.attribute("text-anchor", anchor);
    svg_.text(content).close();
  }
  // Leaves the group open: the caller may still add attributes before the first shape, and must
  // close it with svg_.close().
  void group(const char* name, const char* stroke, const char* fill, const char* width) {
    svg_.open("g").attribute("class", name).attribute("stroke", stroke).attribute("fill", fill);
    svg_.attribute("stroke-width", width);
  }
  // A dimension from one point to another along x (across) or y, its ticks,
  // and its value; the caller's group gives the colour.
  void across(double x0, double x1, double at, double ticks) {
    line(x0, at, x1, at);
    line(x0, at - ticks, x0, at + ticks);
    line(x1, at - ticks, x1, at + ticks);
  }
  void upright(double y0, double y1, double at, double ticks) {
    line(at, y0, at, y1);
    line(at - ticks, y0, at + ticks, y0);
    line(at - ticks, y1, at + ticks, y1);
  }

  void walls();
  void partition();
  void driver();
  void ports();
  void dimensions();
  void labels(std::string_view title);

  const BoxRequest& r_;
  const BuildPlan& p_;
  SvgWriter svg_;
  double scale_, frontX_, sectionX_;
  int decimals_;
};

void Drawing::walls() {
  const double T = p_.wall;
  const Size& o = p_.outer;
  const Size& in = p_.inner;
  group("walls", kWoodEdge, kWood, "2");
  // Front view: the top and the bottom over the whole width, the sides
  // between them, the baffle between the sides.
  const double top = y(in.height + T), bottom = y(-T);
  // These five rectangles tile the front view without overlap, so the outlines show which panel
  // covers the end of which.
  rect(frontX_, top, frontX_ + px(o.width), y(in.height));
  rect(frontX_, y(0), frontX_ + px(o.width), bottom);
  rect(frontX_, y(in.height), frontX(0), y(0));
  rect(frontX(in.width), y(in.height), frontX_ + px(o.width), y(0));
  rect(frontX(0), y(in.height), frontX(in.width), y(0));
  // Section: top, bottom, front baffle, back and the partition.
  rect(sectionX(0), top, sectionX(o.depth), y(in.height));
  rect(sectionX(0), y(0), sectionX(o.depth), bottom);
  rect(sectionX(0), y(in.height), sectionX(T), y(0));
  rect(sectionX(T + in.depth), y(in.height), sectionX(o.depth), y(0));
  rect(sectionX(T), y(p_.partitionTop), sectionX(T + in.depth), y(p_.partitionBottom));
  svg_.close();
  // The chambers' air in the section.
  svg_.open("g").attribute("class", "air").attribute("fill", "#ffffff");
  // Painted after the walls and without a stroke, the air also covers the half of the panels'
  // outlines that reaches into the chambers.
  rect(sectionX(T), y(in.height), sectionX(T + in.depth), y(p_.partitionTop));
  rect(sectionX(T), y(p_.partitionBottom), sectionX(T + in.depth), y(0));
  svg_.close();
}

void Drawing::partition() {
  // Behind the baffle: its two faces, dashed, across the front view.
  group("partition", kPartitionEdge, "none", "2");
  // Has to come before the first line, while the group's opening tag still takes attributes.
  svg_.attribute("stroke-dasharray", "8 5");
  for (const double at : {p_.partitionBottom, p_.partitionTop})
    line(frontX(0), y(at), frontX(p_.inner.width), y(at));
  svg_.close();
}

void Drawing::driver() {
  // A cutout given in the request is drawn solid. Without one, the room the plan found is drawn
  // dashed: a driverCutout of 0 and a driverRoom of 25 give a dashed circle of radius 12.5 in box
  // units. With neither there is no group at all.
  const bool given = r_.driverCutout > 0;
  const double diameter = given ? r_.driverCutout : p_.driverRoom;
  if (diameter <= 0) return;
  group("driver", kDriverEdge, kDriverFill, "2");
  if (!given) svg_.attribute("stroke-dasharray", "6 4");
  circle(frontX(p_.driverX), y(p_.driverY), px(diameter / 2));
  svg_.close();
}

void Drawing::ports() {
  const double T = p_.wall, D = r_.D;
  group("ports", kPortEdge, "#ffffff", "2");
  for (const PortPlace& port : p_.ports) {
    // The tube is drawn at most to D / 2 short of the room's end, and never with a negative
    // length. With D 7, room 30 and insideLength 40, it shows min(40, 26.5) = 26.5; with room 3 it
    // shows 0 and ends at the wall.
    const double shown = std::min(port.insideLength, std::max(0.0, port.room - D / 2));
    if (port.face == PortPlace::Face::frontBaffle) {
      // For a port on the baffle, x and y are its place across and above the inner bottom. The
      // section uses y alone, so ports at different x but equal height coincide there.
      circle(frontX(port.x), y(port.y), px(D / 2));
      // The tube from the baffle's outer face backwards.
      rect(sectionX(0), y(port.y + D / 2), sectionX(T + shown), y(port.y - D / 2));
    } else {
      // Seen from the front it is behind the baffle; in the section it
      // stands on the partition, from its lower face up.
      const double z = T + port.y;
      // For a port on the partition, y is the depth behind the baffle's inner face, so the wall is
      // added to reach the section's origin at the outer face. The lower edge is passed first
      // here; rect() sorts it out.
      rect(sectionX(z - D / 2), y(p_.partitionBottom), sectionX(z + D / 2),
           y(p_.partitionTop + shown));
    }
  }
  svg_.close();
}

void Drawing::dimensions() {
  const Size& o = p_.outer;
  const double T = p_.wall;
  group("dimensions", kDimension, "none", "1.5");
  // labels() works out this same height again to set the values 18 pixels under the line; change
  // both together.
  const double below = y(-T) + 24;
  across(frontX_, frontX_ + px(o.width), below, 5);
  upright(y(o.height - T), y(-T), frontX_ - 24, 5);
  across(sectionX(0), sectionX(o.depth), below, 5);
  // The partition's lower face above the inner bottom, right of the section.
  const double right = sectionX(o.depth) + 24;
  upright(y(p_.partitionBottom), y(0), right, 5);
  upright(y(p_.inner.height), y(p_.partitionTop), right, 5);
  // Each tube's length over it.
  for (const PortPlace& port : p_.ports) {
    // Port numbers count from 1, the lengths from 0.
    const double L = r_.portLength[port.number - 1];
    if (port.face == PortPlace::Face::frontBaffle) {
      const double above = y(port.y + r_.D / 2) - 6;
      // The line starts at the outer face, so it takes in the wall, and it stops where the drawn
      // tube must stop. With wall 2, room 30 and D 7 the limit is 28.5: a length of 42 is drawn as
      // 28.5, while its label still says 42.
      across(sectionX(0), sectionX(std::min(L, T + port.room - r_.D / 2)), above, 4);
    } else {
      const double side = sectionX(T + port.y - r_.D / 2) - 6;
      upright(y(p_.partitionBottom + std::min(L, T + port.room - r_.D / 2)), y(p_.partitionBottom),
              side, 4);
    }
  }
  svg_.close();
}

void Drawing::labels(std::string_view title) {
  const Size& o = p_.outer;
  const double T = p_.wall;
  svg_.open("g").attribute("class", "labels").attribute("fill", kInk);
  text(kWidth / 2, 28, "middle", std::string(title));
  text(frontX_ + px(o.width) / 2, kTop - 12, "middle", "front");
  text(sectionX(o.depth / 2), kTop - 12, "middle", "side section, front to the left");
  const double below = y(-T) + 24;
  text(frontX_ + px(o.width) / 2, below + 18, "middle", length(o.width));
  text(sectionX(o.depth / 2), below + 18, "middle", length(o.depth));
  text(frontX_ - 30, y(p_.inner.height / 2), "end", length(o.height));
  // Eight pixels right of the chambers' dimension lines, which stand 24 pixels from the section.
  // The 4 added to the heights below lowers the baseline, so that the words look centred on their
  // place.
  const double right = sectionX(o.depth) + 32;
  text(right, y(p_.partitionBottom / 2) + 4, "", length(p_.partitionBottom));
  text(right, y((p_.inner.height + p_.partitionTop) / 2) + 4, "",
       length(p_.inner.height - p_.partitionTop));
  // The chambers' names by the back wall, under their tops.
  const double back = sectionX(T + p_.inner.depth) - 8;
  text(back, y(p_.inner.height) + 18, "end", "V1");
  text(back, y(p_.partitionBottom) + 18, "end", "V2");
  for (const PortPlace& port : p_.ports) {
    const double L = r_.portLength[port.number - 1];
    const std::string words = filled("port {}: {}", {std::to_string(port.number), length(L)});
    // Left of the section level with its tube, or for port 2 right of it
    // level with its top; a bend said on the line below.
    double x = sectionX(0) - 8, at = y(port.y) + 4;
    const char* anchor = "end";
    if (port.face == PortPlace::Face::frontBaffle) {
      text(frontX(port.x + r_.D / 2) + 6, y(port.y) + 4, "", "port " + std::to_string(port.number));
    } else {
      // The same sum as in ports(), so that the label stays level with the drawn top of the tube.
      const double shown = std::min(port.insideLength, std::max(0.0, port.room - r_.D / 2));
      x = sectionX(p_.outer.depth) + 32;
      at = y(p_.partitionTop + shown) + 4;
      anchor = "";
    }
    text(x, at, anchor, words);
    if (port.needsBend) text(x, at + 15, anchor, "needs a bend");
  }
  if (p_.driverRoom > 0)
    text(frontX(p_.driverX), y(p_.driverY) + 4, "middle",
         r_.driverCutout > 0 ? "driver " + length(r_.driverCutout)
                             : "driver up to " + length(p_.driverRoom));
  // The sizes and places in words, under the drawing.
  double line = kHeight - kBottom + 70;
  const Size& in = p_.inner;
  const char* unit = lengthUnitName(r_.units);
  // Writes one line and moves down 17 pixels. The first stands at 720 - 150 + 70 = 640, so the
  // four calls below end at 691, inside the picture's 720.
  const auto next = [&](const std::string& words) {
    text(kLeft, line, "", words);
    line += 17;
  };
  next(filled(
      "inner {} x {} x {}, outer {} x {} x {} {} (width x height x depth); every panel {} {} thick",
      {number(in.width), number(in.height), number(in.depth), number(o.width), number(o.height),
       number(o.depth), unit, fixedShowingDigits(T, decimals_), unit}));
  next(filled("the partition's lower face {} above the inner bottom; three ports of {} diameter",
              {length(p_.partitionBottom), length(r_.D)}));
  std::string places = "port centres on the baffle, from its left and bottom edges:";
  for (const PortPlace& port : p_.ports) {
    if (port.face != PortPlace::Face::frontBaffle) continue;
    appendFilled(places, " port {} at {}, {};",
                 {std::to_string(port.number), number(port.x), number(port.y)});
  }
  // Turns the semicolon after the last port into the full stop; with no port on the baffle, it
  // would be the colon that gives way.
  places.back() = '.';
  next(places);
  // Relies on the plan listing its ports in number order, with at least two of them.
  const PortPlace& port2 = p_.ports[1];
  next(
      filled("port 2 on the partition, {} from the left wall and {} behind the baffle, its tube "
             "rising into V1",
             {length(port2.x), length(port2.y)}));
  svg_.close();
}

std::string Drawing::draw(std::string_view title) {
  // The viewBox repeats the width and height, so the helpers' coordinates are the picture's own
  // pixels.
  svg_.open("svg")
      .attribute("xmlns", "http://www.w3.org/2000/svg")
      .attribute("width", kWidth)
      .attribute("height", kHeight)
      .attribute("viewBox", filled("0 0 {} {}", {printedF(kWidth, 0), printedF(kHeight, 0)}))
      .attribute("font-family", kFonts)
      .attribute("font-size", "12");
  svg_.open("title").text(title).close();
  svg_.open("rect")
      .attribute("width", "100%")
      .attribute("height", "100%")
      .attribute("fill", "white")
      .close();
  walls();
  partition();
  driver();
  ports();
  dimensions();
  labels(title);
  svg_.close();
  return svg_.document();
}

}  // namespace

std::string boxDrawingSvg(const BoxRequest& request, const BuildPlan& plan,
                          std::string_view title) {
  return Drawing(request, plan).draw(title);
}

}  // namespace dualreflex::build_plan
