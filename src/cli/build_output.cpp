/*
 * Carries a build plan from typed options to printed output. BuildSettings::read parses the texts
 * into lengths and volumes that do not yet depend on a design, checkBuildOptions refuses
 * combinations that clash, and buildBox converts the settings to a design's units and asks
 * build_plan for the geometry. The resulting BuiltBox holds a plan or a fault text, and the
 * writers for text, table, CSV, JSON and drawing all test for the plan before reading it. Text and
 * table share planLines and differ in their Style and heading, while CSV and JSON keep the
 * design's units.
 */
#include "cli/build_output.h"

#include <cmath>
#include <string_view>

#include "base/ascii_case.h"
#include "base/physical.h"
#include "base/powers_of_ten.h"
#include "base/printed_number.h"
#include "base/text.h"
#include "box_drawing/box_drawing.h"
#include "cli/driver_input.h"
#include "cli/excerpt.h"
#include "cli/formats.h"
#include "cli/options.h"

namespace dualreflex {

namespace bp = build_plan;

namespace {

struct LengthUnit {
  const char* suffix;
  double metres;
};
// Suffixes are compared whole and in any case, so "m" cannot match the end of "mm" and the order
// of the rows does not matter.
constexpr LengthUnit kLengthUnits[] = {
    {"mm", 1e-3}, {"cm", 1e-2}, {"in", physical::kMetresPerInch}, {"m", 1}};

// A length as typed: a decimal number, perhaps with its unit (mm, cm, m, in).
std::optional<TypedLength> readLength(std::string_view text) {
  // Walks back over the trailing letters to split number from unit: "18mm" stops at 2 and gives 18
  // and "mm", hence 0.018 metres. An exponent survives because digits follow its letter: "1e3mm"
  // splits into "1e3" and "mm".
  std::size_t end = text.size();
  while (end > 0 && ((text[end - 1] >= 'a' && text[end - 1] <= 'z') ||
                     (text[end - 1] >= 'A' && text[end - 1] <= 'Z')))
    --end;
  const std::string_view unit = text.substr(end);
  const auto number = readDecimalDouble(text.substr(0, end));
  if (!number || !std::isfinite(*number)) return std::nullopt;
  // A bare number keeps its typed value with metres false, and inDesignUnit later takes it as
  // centimetres or inches according to the design.
  if (unit.empty()) return TypedLength{*number, false};
  for (const LengthUnit& u : kLengthUnits)
    if (equalInAnyCase(unit, u.suffix)) return TypedLength{*number * u.metres, true};
  return std::nullopt;
}

Failure invalid(std::string_view text, const char* option, const char* what) {
  return usageFailure("invalid value '{}' for {}: {}", {excerpt(text), option, what});
}

// The three fields of W:H:D.
std::optional<std::array<std::string_view, 3>> threeFields(std::string_view text) {
  // The fields are views into the caller's text, which must outlive them.
  std::array<std::string_view, 3> fields;
  for (int i = 0; i < 3; ++i) {
    const std::size_t colon = text.find(':');
    // A colon must follow the first two fields and none may follow the third, so both "1:2" and
    // "1:2:3:4" are refused.
    if ((colon == std::string_view::npos) != (i == 2)) return std::nullopt;
    fields[i] = text.substr(0, colon);
    text = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
  }
  return fields;
}

// Fills settings.sides in the order width, height, depth and leaves the '?' side empty: "40:?:30"
// sets sides 0 and 2. Sides read before an error stay written, which does no harm because read
// then returns the failure instead of the settings. It sets only the sides, so the caller chooses
// whether they are inside or outside measures.
Status readSides(std::string_view text, const char* option, BuildSettings& settings) {
  const char* what = "W:H:D with one side '?' to compute, the others positive lengths";
  const auto fields = threeFields(text);
  if (!fields) return invalid(text, option, what);
  int unknown = 0;
  for (int i = 0; i < 3; ++i) {
    if ((*fields)[i] == "?") {
      ++unknown;
      continue;
    }
    const auto side = readLength((*fields)[i]);
    if (!side || !(side->value > 0)) return invalid(text, option, what);
    settings.sides[i] = side;
  }
  // Exactly one side is left to compute, since the volumes settle it once the other two are known.
  // Three given sides are refused as well as two unknown ones.
  if (unknown != 1) return invalid(text, option, what);
  return {};
}

// Gives the length in centimetres or inches. 0.018 metres becomes 1.8 in a metric design, while a
// length typed without a unit passes through unchanged.
double inDesignUnit(const TypedLength& length, UnitSystem units) {
  if (!length.metres) return length.value;
  return units == UnitSystem::metric ? length.value * 100 : length.value / physical::kMetresPerInch;
}

bp::Units planUnits(UnitSystem units) {
  return units == UnitSystem::metric ? bp::Units::centimetreLitre : bp::Units::inchCubicFoot;
}

// A number for the text and the table.
std::string fixed(double value, int decimals) { return fixedText(value, decimals); }

// A number for CSV and JSON: nine significant digits.
std::string general(double value) {
  // JSON has no way to write infinity or NaN, so such a value becomes null; CSV cells get the same
  // word.
  if (!std::isfinite(value)) return "null";
  std::string text;
  appendGeneral(text, value, 9);
  return text;
}

const char* faceName(bp::PortPlace::Face face) {
  return face == bp::PortPlace::Face::frontBaffle ? "front baffle" : "partition";
}

// What a text or table writes its numbers in.
struct Style {
  double scale;  // design unit to the unit written
  const char* length;
  int decimals;
  int volumeDecimals;
};

// Text keeps the design's own length unit, hence a scale of 1.
Style textStyle(const bp::BoxRequest& r) {
  const bool metric = r.units == bp::Units::centimetreLitre;
  return {1, bp::lengthUnitName(r.units), 2, metric ? 2 : 3};
}

Style tableStyle(const bp::BoxRequest& r) {
  const bool metric = r.units == bp::Units::centimetreLitre;
  return metric ? Style{10, "mm", 1, 2} : Style{1, "in", 2, 3};
}

// The joints, once a plan: the text's two lines, and the same words as one
// value for JSON (without the text's label and line break).
constexpr const char* kJoints =
    "joints: top and bottom over the sides; the sides between them; front baffle, back\n"
    "and partition between the sides";
constexpr const char* kJointsValue =
    "top and bottom over the sides; the sides between them; front baffle, back and partition "
    "between the sides";

// Dereferences box.plan without a test, so callers must have checked that there is one. Lengths
// must go through len or thickness to get the style's scale, and volumes through vol, which does
// not scale.
std::string planLines(const BuiltBox& box, const Style& style, const std::string& heading) {
  const bp::BoxRequest& r = box.request;
  const bp::BuildPlan& p = *box.plan;
  const auto len = [&](double v) { return fixed(v * style.scale, style.decimals); };
  // The wall, and each panel's thickness: one too thin for the style's
  // decimals gets as many more as show two digits of it (0.00010 cm, not a
  // board of 0.00 cm); every other as len writes it.
  const auto thickness = [&](double v) {
    return fixedShowingDigits(v * style.scale, style.decimals);
  };
  const auto vol = [&](double v) { return fixed(v, style.volumeDecimals); };
  const std::string unit = style.length;
  const std::string volume = bp::volumeUnitName(r.units);
  const auto size = [&](const bp::Size& s) {
    return filled("{} x {} x {} {}", {len(s.width), len(s.height), len(s.depth), unit});
  };
  std::string text = filled("{} (W x H x D; walls {} {})\n", {heading, thickness(p.wall), unit});
  appendFilled(text, "inside:  {}\n", {size(p.inner)});
  appendFilled(text, "outside: {}\n", {size(p.outer)});
  appendFilled(text, "partition: flat, {} {} above the inside bottom; V2 below, V1 above\n",
               {len(p.partitionBottom), unit});
  // Right-aligns a cell to nine characters, so "net" gets six spaces in front. The size test keeps
  // the unsigned subtraction from wrapping round for longer words, which are then written whole
  // and push the row out of line.
  const auto column = [](const std::string& words) {
    return std::string(words.size() < 9 ? 9 - words.size() : 0, ' ') + words;
  };
  appendFilled(text, "({})", {volume});
  // Pads the current line, counted from the last line break, to four characters. That is the width
  // of the "V1  " and "V2  " labels below, so the headings stand over their columns.
  text.append(text.size() - text.rfind('\n') - 1 < 4 ? 4 - (text.size() - text.rfind('\n') - 1) : 0,
              ' ');
  // These headings must keep the order in which chamberLine lists the volumes.
  for (const char* words : {"net", "ports", "driver", "bracing", "gross"}) text += column(words);
  text += "\n";
  const auto chamberLine = [&](const char* name, const bp::ChamberVolumes& c) {
    std::string line = name;
    for (const double v : {c.net, c.portsAir, c.driver, c.bracing, c.gross}) line += column(vol(v));
    return line + "\n";
  };
  text += chamberLine("V1  ", p.chamber1);
  text += chamberLine("V2  ", p.chamber2);
  text += std::string(kJoints) + "\n";
  for (const bp::Panel& panel : p.cutList) {
    std::string line =
        filled("  {} x {}", {std::to_string(panel.count), bp::panelName(panel.kind)});
    // Pads the panel's name so that the sizes start at column 20. A longer name still gets one
    // space after it, and since the new size is always larger than the old one where it matters,
    // nothing is cut off.
    line.resize(std::max<std::size_t>(line.size() + 1, 20), ' ');
    appendFilled(text, "{}{} x {} x {} {}\n",
                 {line, len(panel.length), len(panel.width), thickness(panel.thickness), unit});
  }
  for (const bp::PortPlace& port : p.ports) {
    // The partition lies flat, so a port's second coordinate there runs from front to back instead
    // of from bottom to top. The same y, clearBelow and clearAbove fields therefore get different
    // words for each face.
    const bool baffle = port.face == bp::PortPlace::Face::frontBaffle;
    appendFilled(text, "port {}, {}: centre {} from the inside left, {}{}",
                 {std::to_string(port.number), faceName(port.face), len(port.x), len(port.y),
                  (baffle ? " from the inside bottom\n" : " from the inside front\n")});
    appendFilled(text, "  clear {} left, {} right, {}{}{}{}; tube {} inside\n",
                 {len(port.clearLeft), len(port.clearRight), len(port.clearBelow),
                  (baffle ? " below, " : " front, "), len(port.clearAbove),
                  (baffle ? " above" : " back"), len(port.insideLength)});
  }
  appendFilled(text,
               "driver, front baffle: centre {} from the inside left, {} from the inside bottom\n  "
               "room for a cutout of {}\n",
               {len(p.driverX), len(p.driverY), len(p.driverRoom)});
  for (const std::string& warning : buildWarnings(box))
    appendFilled(text, "warning: {}\n", {warning});
  return text;
}

}  // namespace

Result<BuildSettings> BuildSettings::read(const Options& options,
                                          const std::optional<std::string>& driverFileVolume) {
  // Starts from the defaults in the struct and overwrites only what was given. The first value
  // that cannot be read ends the function with a failure.
  BuildSettings settings;
  const BuildTexts& b = options.build;
  settings.wanted = b.wanted;
  settings.drawing = b.drawing;
  if (b.wall) {
    const auto wall = readLength(*b.wall);
    if (!wall || !(wall->value > 0))
      return invalid(*b.wall, "--wall", "a positive thickness with its unit (18mm, 1.8cm, 0.75in)");
    // A bare number would be taken in the design's unit, turning a wall typed as 18 into 18 cm, so
    // the wall alone among the lengths must name its unit.
    if (!wall->metres)
      return invalid(*b.wall, "--wall", "the thickness needs its unit (18mm, 1.8cm, 0.75in)");
    settings.wall = wall;
  }
  if (b.shape) {
    const char* what = "W:H:D, three positive numbers (0.62:1:0.38)";
    const auto fields = threeFields(*b.shape);
    if (!fields) return invalid(*b.shape, "--shape", what);
    double values[3];
    for (int i = 0; i < 3; ++i) {
      // Proportions are plain ratios, so they are read without readLength and a unit is refused.
      const auto v = readDecimalDouble((*fields)[i]);
      if (!v || !(*v > 0) || !std::isfinite(*v)) return invalid(*b.shape, "--shape", what);
      values[i] = *v;
    }
    settings.proportions = {values[0], values[1], values[2]};
  }
  // Both size options write to the same kind and sides, and nothing is cleared between them.
  // Giving both is refused in checkBuildOptions, not here.
  if (b.inside) {
    settings.kind = bp::Sizing::Kind::inside;
    if (Status read = readSides(*b.inside, "--inside", settings); !read)
      return std::move(read).failure();
  }
  if (b.outside) {
    settings.kind = bp::Sizing::Kind::outside;
    if (Status read = readSides(*b.outside, "--outside", settings); !read)
      return std::move(read).failure();
  }
  if (b.brace) {
    const auto brace = readDecimalDouble(*b.brace);
    // At 100 % the bracing would leave no volume over. The negated range also refuses NaN.
    if (!brace || !(*brace >= 0 && *brace < 100))
      return invalid(*b.brace, "--brace", "a percentage of VB from 0 to below 100");
    settings.bracePercent = *brace;
  }
  // An explicit --vd wins over the driver file's volume. Both choices are existing const
  // optionals, so the reference binds to one of them without a copy.
  const std::optional<std::string>& vd = b.vd ? b.vd : driverFileVolume;
  if (vd) {
    const char* name = b.vd ? "--vd" : "the driver file's vd";
    // Read as a Vas, so the volume is typed the way that parameter is, and kept in cubic metres:
    // 0.02ft3 becomes about 0.000566. The name passed along lets an error say whether the option
    // or the driver file was at fault.
    auto volume = readDriverValue(DriverParameter::Vas, *vd, name);
    if (!volume) return std::move(volume).failure();
    if (!(*volume >= 0))
      return invalid(*vd, name, "the driver's own volume, 0 or more litres (or 0.02ft3)");
    settings.driverCubicMetres = *volume;
  }
  return settings;
}

Status checkBuildOptions(const Options& options, bool oneDesign) {
  const BuildTexts& b = options.build;
  // Pairs each option with a pointer to its text, so one loop can test them all. The first one
  // given in this order is the one named in the error. A new build option that needs --build
  // belongs in this table.
  const std::pair<const char*, const std::optional<std::string>*> given[] = {
      {"--wall", &b.wall},       {"--shape", &b.shape}, {"--inside", &b.inside},
      {"--outside", &b.outside}, {"--brace", &b.brace}, {"--vd", &b.vd},
      {"--drawing", &b.drawing}};
  int sizes = 0;
  for (const auto& [option, text] : given) {
    if (*text && !b.wanted) return usageFailure("'{}' goes with '--build'", {option});
  }
  // Each has_value counts as 0 or 1, so the sum is the number of size options given.
  sizes = b.shape.has_value() + b.inside.has_value() + b.outside.has_value();
  if (sizes > 1)
    return usageFailure("'--shape', '--inside' and '--outside' each say the box's size: give one");
  // Everything below concerns a plan that will really be made; without --build, slots and the FRD
  // or ZMA formats are no conflict.
  if (!b.wanted) return {};
  if (options.slot) return usageFailure("'--build' places round ports: give '--d', not '--slot'");
  if (b.drawing && !oneDesign)
    return usageFailure("'--drawing' needs one design, not a sweep or a batch");
  if (options.format == OutputFormat::frd || options.format == OutputFormat::zma)
    return usageFailure("'--build' has no place in an FRD or ZMA file: give another '--format'");
  if (options.format == OutputFormat::csv && options.response)
    return usageFailure(
        "'--build' with '--format csv' writes the cut list's rows, "
        "'--response' its own: one at a time");
  return {};
}

// Converts settings to the design's units and makes the plan. V1, V2, D and the port lengths must
// already be in those units, as they are copied unchanged. Afterwards the request is always filled
// in, and either plan is set or fault holds the reason.
BuiltBox buildBox(const BuildSettings& settings, UnitSystem units, double V1, double V2, double D,
                  const std::array<double, 3>& ports) {
  BuiltBox box;
  bp::BoxRequest& r = box.request;
  r.units = planUnits(units);
  r.V1 = V1;
  r.V2 = V2;
  r.D = D;
  r.portLength = ports;
  r.wall = settings.wall ? inDesignUnit(*settings.wall, units) : bp::defaultWall(r.units);
  r.sizing.kind = settings.kind;
  r.sizing.proportions = settings.proportions;
  // A side left empty stays empty in the request, which is how the '?' reaches the plan.
  for (int i = 0; i < 3; ++i)
    if (settings.sides[i]) r.sizing.sides[i] = inDesignUnit(*settings.sides[i], units);
  r.bracePercent = settings.bracePercent;
  // The plan wants litres or cubic feet: 0.000566 cubic metres becomes 0.566 litres in a metric
  // design.
  r.driverVolume = units == UnitSystem::metric
                       ? settings.driverCubicMetres * 1000
                       : settings.driverCubicMetres / physical::kCubicMetresPerCubicFoot;
  auto made = bp::makeBuildPlan(r);
  if (auto* plan = std::get_if<bp::BuildPlan>(&made)) {
    box.plan = std::move(*plan);
  } else {
    box.fault = planFaultText(std::get<bp::PlanFault>(made));
  }
  return box;
}

std::string planFaultText(bp::PlanFault fault) {
  // The switch has no default, so a compiler that checks enum switches can point out a newly added
  // fault. The return after it covers a value outside the enumerators.
  switch (fault) {
    case bp::PlanFault::badRequest:
      return "no build plan: a port of this length cannot be built (its length, or a volume, is "
             "not positive)";
    case bp::PlanFault::badProportions:
      return "no build plan: a proportion of --shape is not positive";
    case bp::PlanFault::badBracing:
      return "no build plan: the bracing must take 0 to below 100 % of VB";
    case bp::PlanFault::wallTooThick:
      return "no build plan: an outside side is no more than two walls thick";
    case bp::PlanFault::noRoomForPartition:
      return "no build plan: the inside is not higher than the partition is thick";
    case bp::PlanFault::portDoesNotFit:
      return "no build plan: the ports do not fit on the baffle or the partition of a box this "
             "size";
    case bp::PlanFault::driverDoesNotFit:
      return "no build plan: the driver's cutout does not fit above port 1";
    case bp::PlanFault::tooLarge: return "no build plan: the box is too large to compute";
  }
  return "no build plan";
}

std::vector<std::string> buildWarnings(const BuiltBox& box) {
  std::vector<std::string> warnings;
  if (!box.plan) return warnings;
  // A tube through the partition runs up and down and is held against the chamber's height; one
  // through the front baffle runs backwards, against its depth. The plan has already decided
  // needsBend, and this only chooses the word.
  for (const bp::PortPlace& port : box.plan->ports) {
    if (!port.needsBend) continue;
    warnings.push_back(filled("port {} is longer than its chamber is {}: its tube needs a bend",
                              {std::to_string(port.number),
                               (port.face == bp::PortPlace::Face::partition ? "high" : "deep")}));
  }
  return warnings;
}

std::string buildPlanText(const BuiltBox& box) {
  if (!box.plan) return "";
  return planLines(box, textStyle(box.request), "BUILD PLAN");
}

std::string buildPlanTable(const BuiltBox& box) {
  if (!box.plan) return "";
  return planLines(box, tableStyle(box.request), "box to cut");
}

// The columns must match the order of the values in buildPlanCsv.
std::string buildPlanCsvHeader() { return "DESIGN,name,panel,count,length,width,thickness,unit\n"; }

// Equal panels share one row with their count. The design's number and name are repeated on every
// row, so rows of several designs can follow one header. Without a plan there are no rows.
std::string buildPlanCsv(int number, const std::string& name, const BuiltBox& box) {
  std::string rows;
  if (!box.plan) return rows;
  for (const bp::Panel& panel : box.plan->cutList) {
    appendFilled(rows, "{},{},{},{},{},{},{},{}\n",
                 {std::to_string(number), csvField(name), bp::panelName(panel.kind),
                  std::to_string(panel.count), general(panel.length), general(panel.width),
                  general(panel.thickness), bp::lengthUnitName(box.request.units)});
  }
  return rows;
}

// The result begins with a comma, so it must be placed after another member inside an open object.
// A missing plan is written as null, which keeps the member present for every design.
std::string buildPlanJson(const BuiltBox& box) {
  const auto string = [](std::string_view text) { return jsonString(text); };
  if (!box.plan) return ",\"build\":null";
  const bp::BuildPlan& p = *box.plan;
  const auto size = [&](const bp::Size& s) {
    return filled("{\"width\":{},\"height\":{},\"depth\":{}}",
                  {general(s.width), general(s.height), general(s.depth)});
  };
  const auto chamber = [&](const bp::ChamberVolumes& c) {
    return filled("{\"net\":{},\"ports\":{},\"driver\":{},\"bracing\":{},\"gross\":{}}",
                  {general(c.net), general(c.portsAir), general(c.driver), general(c.bracing),
                   general(c.gross)});
  };
  // Leaves the build object and its cutList array open. The array is closed where the ports begin,
  // and the final return closes the ports array and the object.
  std::string json = filled(
      ",\"build\":{\"lengthUnit\":{},\"volumeUnit\":{},\"wall\":{},\"inside\":{},\"outside\":{},"
      "\"partitionBottom\":{},\"partitionTop\":{},\"V1\":{},\"V2\":{},\"joints\":{},\"cutList\":[",
      {string(bp::lengthUnitName(box.request.units)), string(bp::volumeUnitName(box.request.units)),
       general(p.wall), size(p.inner), size(p.outer), general(p.partitionBottom),
       general(p.partitionTop), chamber(p.chamber1), chamber(p.chamber2), string(kJointsValue)});
  // The flag puts a comma before every element but the first, and it must be set again before the
  // ports, which start an array of their own.
  bool first = true;
  for (const bp::Panel& panel : p.cutList) {
    appendFilled(
        json, "{}{\"panel\":{},\"count\":{},\"length\":{},\"width\":{},\"thickness\":{}}",
        {(first ? "" : ","), string(bp::panelName(panel.kind)), std::to_string(panel.count),
         general(panel.length), general(panel.width), general(panel.thickness)});
    first = false;
  }
  json += "],\"ports\":[";
  first = true;
  for (const bp::PortPlace& port : p.ports) {
    appendFilled(
        json,
        "{}{\"port\":{},\"face\":{},\"x\":{},\"y\":{},\"clearLeft\":{},\"clearRight\":{},"
        "\"clearBelow\":{},\"clearAbove\":{},\"inside\":{},\"room\":{},\"needsBend\":{}}",
        {(first ? "" : ","), std::to_string(port.number), string(faceName(port.face)),
         general(port.x), general(port.y), general(port.clearLeft), general(port.clearRight),
         general(port.clearBelow), general(port.clearAbove), general(port.insideLength),
         general(port.room), (port.needsBend ? "true" : "false")});
    first = false;
  }
  return json + "]}";
}

std::string buildDrawing(const BuiltBox& box, const std::string& name) {
  if (!box.plan) return "";
  return bp::boxDrawingSvg(box.request, *box.plan, name.empty() ? "the box to cut" : name);
}

}  // namespace dualreflex
