/*
 * Turns a finished alignment report into its written forms: KEY = VALUE text, a worded table, CSV,
 * JSON, a terminal chart and an SVG drawing. The text, CSV and JSON take each box from one list of
 * fields, built by fieldsOf, which settles units, decimals and which values the kind of box has,
 * so the three carry the same numbers. The worded table and the drawings read the report directly
 * and round for themselves. Lengths and volumes arrive in metres and cubic metres and are
 * converted only while writing. alignWritable goes through the same field list to tell whether the
 * numbers can be written; the writers do not call it themselves. The report is only read, so the
 * writers share no state and need no order among themselves.
 */
#include "cli/align_output.h"

#include <algorithm>
#include <cmath>

#include "base/physical.h"
#include "base/printed_number.h"
#include "base/text.h"
#include "chart/axis.h"
#include "chart/response_chart.h"
#include "chart/svg_writer.h"
#include "cli/formats.h"

namespace dualreflex {

namespace {

using acoustics::BoxKind;

bool metric(const AlignReport& r) { return r.units == UnitSystem::metric; }

// Litres or cubic feet: 0.05 m3 gives 50 in metric and about 1.766 in imperial.
double volumeOf(double m3, const AlignReport& r) {
  return metric(r) ? m3 * 1e3 : m3 / physical::kCubicMetresPerCubicFoot;
}
double lengthOf(double m, const AlignReport& r) {
  return metric(r) ? m * 100 : m / physical::kMetresPerInch;
}
const char* volumeUnit(const AlignReport& r) { return metric(r) ? "L" : "ft3"; }
const char* lengthUnit(const AlignReport& r) { return metric(r) ? "cm" : "in"; }
int volumeDecimals(const AlignReport& r) { return metric(r) ? 2 : 3; }

// These words go into the CSV and the JSON as they are, so changing one changes what readers of
// those formats must match. The empty string after the switch is reached only by a value that is
// none of the enumerators.
const char* kindName(BoxKind kind) {
  switch (kind) {
    case BoxKind::doubleChamber: return "double";
    case BoxKind::vented: return "vented";
    case BoxKind::sealed: return "sealed";
  }
  return "";
}

// One value written of a box: its key, its digits (none: the box has no
// such value, NONE in the text, null in JSON) and unit; `applies` false
// where the kind of box has no such quantity (left out of the text and
// JSON, an empty CSV field).
struct Field {
  // Borrowed, like the unit: fieldsOf passes string literals, which outlive every list of fields.
  const char* key;
  std::optional<std::string> digits;
  const char* unit;
  bool applies = true;
  bool flag = false;  // yes/no: true/false in JSON
};

// Keeps "no value" apart from zero: an empty optional stays empty and ends as NONE or null, while
// a value of 0 with two decimals is written as a number.
std::optional<std::string> some(const std::optional<double>& v, int decimals) {
  if (!v.has_value()) return std::nullopt;
  return fixedText(v.value_or(0), decimals);
}

// Every value of a box, in the order of the CSV's columns.
std::vector<Field> fieldsOf(const AlignedBox& b, const AlignReport& r, bool design) {
  // The whole list is built for every kind of box, whatever applies to it; a quantity that the
  // kind lacks is only flagged. That keeps the CSV's header and rows at the same columns, so a new
  // field must be added unconditionally and in its place in the order.
  const acoustics::BoxDesign& box = b.candidate.box;
  const int ports = acoustics::portCount(box.kind);
  const bool twin = box.kind == BoxKind::doubleChamber;
  const auto chambers = acoustics::chamberVolumes(box);
  const bool meets = b.candidate.meets;
  // An F3 that the candidate has is still withheld when the box misses the constraints, so MEETS =
  // NO goes with F3 = NONE. The worded table and the SVG legend show such an F3 all the same.
  const std::optional<std::string> F3 =
      meets && b.candidate.F3 ? std::optional<std::string>(fixedText(b.candidate.F3.value_or(0), 2))
                              : std::nullopt;
  const bool full = b.figures.has_value();
  // Default figures stand in when the box has none, because every initialiser below is evaluated.
  // Their digits are never written: each field made from f is flagged with `full`, which is then
  // false.
  const acoustics::Figures f = full ? *b.figures : acoustics::Figures{};
  const auto corner = [](const acoustics::Corner& c) { return c.f; };
  std::vector<Field> fields = {
      {"VB", fixedText(volumeOf(box.VB, r), volumeDecimals(r)), volumeUnit(r)},
      {"V1", fixedText(volumeOf(chambers[0], r), volumeDecimals(r)), volumeUnit(r), twin},
      {"V2", fixedText(volumeOf(chambers[1], r), volumeDecimals(r)), volumeUnit(r), twin},
      {"SHARE", fixedText(box.share, 4), "", twin},
      {"F1", fixedText(box.Fr, 2), "Hz", twin && design},
      {"FP1", fixedText(box.FP1, 2), "Hz", ports >= 1},
      {"FP2", fixedText(box.FP2, 2), "Hz", ports == 3},
      {"FP3", fixedText(box.FP3, 2), "Hz", ports == 3},
      {"D", fixedText(lengthOf(box.D, r), 2), lengthUnit(r), ports >= 1},
      {"LVD1", fixedText(lengthOf(b.lengths[0], r), 2), lengthUnit(r), ports >= 1},
      {"LVD2", fixedText(lengthOf(b.lengths[1], r), 2), lengthUnit(r), ports == 3},
      {"LVD3", fixedText(lengthOf(b.lengths[2], r), 2), lengthUnit(r), ports == 3},
      {"MEETS", meets ? "yes" : "no", "", true, true},
      {"F3", F3, "Hz"},
      {"BAND_MAX", fixedText(b.band.highest, 2), "dB"},
      // no band at all when the level never comes within the ripple
      {"BAND_MIN", b.band.FR ? std::optional(fixedText(b.band.lowest, 2)) : std::nullopt, "dB"},
      {"F6", some(corner(f.F6), 2), "Hz", full},
      {"DIP", some(f.DIP, 2), "dB", full},
      {"DIP_F", some(f.DIP_F, 2), "Hz", full},
      {"PEAK", fixedText(f.PEAK, 2), "dB", full},
      {"PEAK_F", fixedText(f.PEAK_F, 2), "Hz", full},
      {"RIPPLE", some(f.RIPPLE, 2), "dB", full},
      {"XPEAK", fixedText(f.XPEAK, 3), "mm", full},
      {"XPEAK_F", fixedText(f.XPEAK_F, 2), "Hz", full},
      {"VPPEAK", fixedText(f.VPPEAK, 2), "m/s", full && ports >= 1},
      {"VPPEAK_PORT", std::to_string(f.VPPEAK_PORT), "", full && ports >= 1},
      {"VPPEAK_F", fixedText(f.VPPEAK_F, 2), "Hz", full && ports >= 1},
      {"VMAX_X", some(f.VMAX_X, 2), "V", full},
      {"VMAX_X_F", some(f.VMAX_X_F, 2), "Hz", full},
      {"VMAX_VP", some(f.VMAX_VP, 2), "V", full && ports >= 1},
      {"F1_BUILT", some(f.F1_BUILT, 2), "Hz", full && ports >= 1},
      {"F2_BUILT", some(f.F2_BUILT, 2), "Hz", full && ports == 3},
  };
  return fields;
}

// ASCII letters only and independent of the locale: the bytes of a UTF-8 character lie outside a
// to z and pass unchanged.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

// One line a field that applies, such as "D = 10.00 CM" or "MEETS = YES". A unitless field ends
// right after its digits, as the blank is added together with the unit. A value that applies but
// is missing still gets its line, with NONE and the unit.
std::string textLines(const std::vector<Field>& fields) {
  std::string text;
  for (const Field& f : fields) {
    if (!f.applies) continue;
    const std::string unit = upper(f.unit);
    appendFilled(text, "{} = {}{}\n",
                 {f.key, (f.digits ? upper(*f.digits) : "NONE"), (unit.empty() ? "" : " " + unit)});
  }
  return text;
}

bool designMode(const AlignReport& r) { return r.mode == search::AlignMode::designBox; }

const char* modeName(const AlignReport& r) { return designMode(r) ? "design" : "free"; }

std::string boxTitle(const AlignReport& r) {
  return designMode(r) ? "the design's box (V1 = 2 V2, ports at FV, 1.414 FV, 1.414 FV)"
                       : "the free double-chamber box (V1's share and the three tunings free)";
}

// What was asked, in one line.
std::string question(const AlignReport& r) {
  std::string q =
      filled("the lowest F3 with the level within +-{} dB of L0 from F3 up to {} Hz, at {} V",
             {printedG(r.ripple, 6), printedG(r.upTo, 6), fixed(r.V, 2)});
  // Order 0 stands for no high-pass, and the clause is then left out.
  if (r.highpass.order > 0)
    appendFilled(q, " through a high-pass of order {} at {} Hz",
                 {std::to_string(r.highpass.order), printedG(r.highpass.F, 6)});
  return q;
}

std::string volumeText(double m3, const AlignReport& r) {
  return metric(r) ? fixedText(volumeOf(m3, r), 1) + " L"
                   : fixedText(volumeOf(m3, r), 2) + " cu ft";
}

// Empty when the box misses the constraints or has no F3. Callers test for the empty string to
// choose their own wording, and a text that is not empty guarantees that candidate.F3 holds a
// value.
std::string f3Text(const AlignedBox& b) {
  return b.candidate.meets && b.candidate.F3 ? fixedText(*b.candidate.F3, 2) : std::string();
}

}  // namespace

// True when every number of the report fits the fixed-point form it is written in. The header
// numbers are tried with the decimals that the JSON gives them, after conversion to the report's
// units; an absent maxPort counts as 0, which leaves it out of the decision. Then the best, vented
// and sealed boxes and every trade-off box are tried.
bool alignWritable(const AlignReport& r) {
  const struct {
    double value;
    int decimals;
  } header[] = {{r.V, 2},
                {r.L0, 2},
                {r.ripple, 2},
                {r.upTo, 2},
                {volumeOf(r.VBmin, r), volumeDecimals(r)},
                {volumeOf(r.VBmax, r), volumeDecimals(r)},
                {r.maxPort ? lengthOf(*r.maxPort, r) : 0, 2}};
  for (const auto& number : header)
    if (!fitsFixed(number.value, number.decimals)) return false;
  const auto writable = [&](const AlignedBox& b) {
    // Digits reading "null" mark a number that could not be written. A field without digits
    // passes, since having no value is a proper result, and so does a field that does not apply to
    // the kind of box.
    for (const Field& f : fieldsOf(b, r, designMode(r)))
      if (f.applies && f.digits == "null") return false;
    // the table's millimetres, a decimal finer than the fields' centimetres
    const acoustics::BoxDesign& box = b.candidate.box;
    // All three lengths are tried whatever the kind of box, also those of ports it does not have,
    // so they must hold writable numbers there too.
    for (const double m : {box.D, b.lengths[0], b.lengths[1], b.lengths[2]})
      if (!fitsFixed(m * 1000, 1)) return false;
    return true;
  };
  if (!writable(r.best) || !writable(r.vented) || !writable(r.sealed)) return false;
  return std::all_of(r.tradeoff.begin(), r.tradeoff.end(), writable);
}

// The three boxes are written in full, each by the same field list, and the trade-off as three
// columns of 10. The third column shows what was searched over: the lower tuning F1 in design
// mode, V1's share in free mode.
std::string alignText(const AlignReport& r) {
  const bool design = designMode(r);
  std::string text = filled("THE BOX FOR THE DRIVER{}\n", {(r.name.empty() ? "" : ": " + r.name)});
  appendFilled(text, "{};\n{}\n", {boxTitle(r), question(r)});
  appendFilled(text, "L0 = {} DB\n", {fixed(r.L0, 2)});
  text += textLines(fieldsOf(r.best, r, design));
  text += "\nTHE VENTED BOX OF THE SAME VOLUME (one port on VB)\n" +
          textLines(fieldsOf(r.vented, r, design));
  text += "\nTHE SEALED BOX OF THE SAME VOLUME\n" + textLines(fieldsOf(r.sealed, r, design));
  text += "\nTHE TRADE-OFF: THE BEST F3 AT EACH VOLUME\n";
  const std::string vb = filled("VB ({})", {volumeUnit(r)});
  // Aligns to the right, with at least one blank in front even when the text fills the width, so
  // neighbouring columns never run together: "50.00" in a width of 10 gets 5 blanks, a text of 12
  // characters gets 1. The width counts bytes, which suits the ASCII texts used here.
  const auto cell = [](const std::string& s, std::size_t width) {
    return std::string(s.size() < width ? width - s.size() : 1, ' ') + s;
  };
  appendFilled(text, "{}{}{}\n",
               {cell(vb, 10), cell("F3 (Hz)", 10), cell(design ? "F1 (Hz)" : "SHARE", 10)});
  for (const AlignedBox& b : r.tradeoff) {
    const std::string F3 = f3Text(b);
    const acoustics::BoxDesign& box = b.candidate.box;
    appendFilled(text, "{}{}{}\n",
                 {cell(fixedText(volumeOf(box.VB, r), volumeDecimals(r)), 10),
                  cell(F3.empty() ? "NONE" : F3, 10),
                  cell(F3.empty() ? ""
                       : design   ? fixedText(box.Fr, 2)
                                  : fixedText(box.share, 4),
                       10)});
  }
  return text;
}

namespace {

// Port sizes for the worded table, in millimetres with one decimal where the fields use
// centimetres with two: 0.1025 m reads 102.5 here and 10.25 there. Always print it with sawUnit,
// not lengthUnit.
std::string sawText(double m, const AlignReport& r) {
  return metric(r) ? fixedText(m * 1000, 1) : fixedText(m / physical::kMetresPerInch, 2);
}
const char* sawUnit(const AlignReport& r) { return metric(r) ? "mm" : "in"; }

// Says one of three things. Without an F3 there is nothing to measure from, so the range is
// reported as never reached. With an F3 but no band, the peak is given and the ripple named as not
// met. With both, the lowest level is added. It does not look at whether the box meets the
// constraints; the callers append that.
std::string bandWords(const AlignedBox& b, const AlignReport& r) {
  if (!b.candidate.F3) return "the level never comes within 3 dB of L0 in the range";
  // Adds the plus sign that a positive number lacks; a negative one brings its own minus. The test
  // is on the value before rounding, so 0.04 reads "+0.0" and 0 reads "0.0".
  const auto signedText = [](double dB) { return (dB > 0 ? "+" : "") + fixedText(dB, 1); };
  const std::string peak =
      filled("-3 dB at {} Hz; above, up to {} Hz, the level peaks at {} dB re L0",
             {fixed(*b.candidate.F3, 1), printedG(r.upTo, 6), signedText(b.band.highest)});
  // Without a band (the level never comes within the ripple) there is no dip.
  if (!b.band.FR) return filled("{}, never within {} dB of it", {peak, printedG(r.ripple, 6)});
  return filled("{}, its lowest dip or end {} dB", {peak, signedText(b.band.lowest)});
}

}  // namespace

// The best box is described as a double-chamber one without checking its kind: both chambers and
// all three ports are printed. The vented and sealed boxes follow as one line each, then the
// trade-off. Volumes are rounded one decimal coarser than in the other text forms.
std::string alignTable(const AlignReport& r) {
  const bool design = designMode(r);
  const acoustics::BoxDesign& box = r.best.candidate.box;
  const auto chambers = acoustics::chamberVolumes(box);
  const char* vu = metric(r) ? "L" : "cu ft";
  const int vd = metric(r) ? 1 : 2;
  std::string t = filled("THE BOX FOR THE DRIVER{} ({})\n", {(r.name.empty() ? "" : ": " + r.name),
                                                             (metric(r) ? "metric" : "imperial")});
  t += boxTitle(r) + "\n";
  t += tableLine("VB", fixedText(volumeOf(box.VB, r), vd), vu, "total box volume, inside");
  t += tableLine("V1", fixedText(volumeOf(chambers[0], r), vd), vu,
                 "large chamber, with the driver");
  t += tableLine("V2", fixedText(volumeOf(chambers[1], r), vd), vu,
                 "small chamber, behind the partition");
  if (design) t += tableLine("F1", fixedText(box.Fr, 2), "Hz", "lower tuning frequency");
  t += tableLine("D", sawText(box.D, r), sawUnit(r), "port diameter, each port");
  const char* where[] = {"port 1, from V1 to the outside", "port 2, through the partition",
                         "port 3, from V2 to the outside"};
  const double tunings[] = {box.FP1, box.FP2, box.FP3};
  for (int port = 0; port < 3; ++port) {
    // Ports are numbered from 1 in the text and from 0 in the arrays, so port 0 is LVD1 and is
    // tuned with V1, the other two with V2.
    t += tableLine("LVD" + std::to_string(port + 1), sawText(r.best.lengths[port], r), sawUnit(r),
                   filled("{}, tuned to {} Hz with {}",
                          {where[port], fixed(tunings[port], 2), (port == 0 ? "V1" : "V2")}));
  }
  appendFilled(t, "with the driver, at {} V:\n", {fixed(r.V, 2)});
  appendFilled(t, "  level {} dB at 1 m (mass-controlled, half space)\n", {fixed(r.L0, 1)});
  appendFilled(t, "  {}\n", {bandWords(r.best, r)});
  // Only a dip strictly below F3 is reported here, as bandWords already covers the level from F3
  // up. Every optional is tested before it is read, so a missing figure drops the line.
  if (const auto& f = r.best.figures;
      f && f->DIP && f->DIP_F && r.best.candidate.F3 && *f->DIP_F < *r.best.candidate.F3)
    appendFilled(t, "  under F3: a notch of {} dB at {} Hz\n",
                 {fixed(*f->DIP, 1), fixed(*f->DIP_F, 1)});
  if (const auto& f = r.best.figures) {
    appendFilled(
        t, "  cone: {} mm at {} Hz{}\n",
        {fixed(f->XPEAK, 2), fixed(f->XPEAK_F, 1),
         (f->VMAX_X ? filled(", Xmax reached at {} V", {fixed(*f->VMAX_X, 1)}) : std::string())});
    appendFilled(
        t, "  port {}: {} m/s at {} Hz{}\n",
        {std::to_string(f->VPPEAK_PORT), fixed(f->VPPEAK, 1), fixed(f->VPPEAK_F, 1),
         (f->VMAX_VP ? filled(", 5 % of c at {} V", {fixed(*f->VMAX_VP, 1)}) : std::string())});
  }
  // The heading takes the best box's volume for all of the comparison; the volumes of the vented
  // and sealed boxes are not read here.
  appendFilled(t, "compared, in the same {}:\n", {volumeText(box.VB, r)});
  const acoustics::BoxDesign& v = r.vented.candidate.box;
  appendFilled(
      t, "  a vented box, one port of {} {} by {} {} tuned to {} Hz: {}{}\n",
      {sawText(v.D, r), sawUnit(r), sawText(r.vented.lengths[0], r), sawUnit(r), fixed(v.FP1, 2),
       bandWords(r.vented, r), (r.vented.candidate.meets ? "" : " (misses the constraints)")});
  appendFilled(
      t, "  a sealed box: {}{}\n",
      {bandWords(r.sealed, r), (r.sealed.candidate.meets ? "" : " (misses the constraints)")});
  t += "what a larger box buys (the lowest F3 at each volume):\n";
  for (const AlignedBox& b : r.tradeoff) {
    const std::string F3 = f3Text(b);
    std::string line = "  " + volumeText(b.candidate.box.VB, r);
    // Pads the volume to 14 characters, or to one blank after it when it is longer: "  50.0 L" has
    // 8 characters and gets 6 blanks.
    line.resize(std::max<std::size_t>(line.size() + 1, 14), ' ');
    appendFilled(t, "{}{}\n",
                 {line, (F3.empty() ? "no box meets the constraints"
                                    : filled("-3 dB at {} Hz", {fixed(*b.candidate.F3, 1)}))});
  }
  return t;
}

// The header is taken from the best box's field list and each row from its own box's list; they
// line up because fieldsOf returns the same keys in the same order for every kind.
std::string alignCsv(const AlignReport& r) {
  const bool design = designMode(r);
  std::string csv = "BOX,KIND";
  for (const Field& f : fieldsOf(r.best, r, design)) csv += std::string(",") + f.key;
  csv += "\n";
  // A value that is missing and one that does not apply both become an empty field, so every row
  // has as many commas as the header. The MEETS and KIND columns help to tell the two apart.
  const auto row = [&](const std::string& which, const AlignedBox& b) {
    appendFilled(csv, "{},{}", {which, kindName(b.candidate.box.kind)});
    for (const Field& f : fieldsOf(b, r, design))
      csv += "," + (f.applies && f.digits ? *f.digits : "");
    csv += "\n";
  };
  row("best", r.best);
  row("vented", r.vented);
  row("sealed", r.sealed);
  for (const AlignedBox& b : r.tradeoff) row("tradeoff", b);
  return csv;
}

namespace {

// Leaves out the keys that do not apply, so objects of different kinds have different keys, while
// a missing value is an explicit null. Digits are written unquoted, as JSON numbers.
std::string boxJson(const AlignedBox& b, const AlignReport& r) {
  std::string json = filled("{\"kind\":\"{}\"", {kindName(b.candidate.box.kind)});
  for (const Field& f : fieldsOf(b, r, designMode(r))) {
    if (!f.applies) continue;
    appendFilled(json, ",\"{}\":", {f.key});
    // A flag field must always carry digits, as they are read here without a test; MEETS, the one
    // flag, is always "yes" or "no".
    json += f.flag ? (*f.digits == "yes" ? "true" : "false") : f.digits.value_or("null");
  }
  return json + "}";
}

}  // namespace

std::string alignJson(const AlignReport& r) {
  std::string json = filled("{\"align\":\"{}\",\"name\":{},\"units\":\"{}\"",
                            {modeName(r), jsonString(r.name), (metric(r) ? "metric" : "imperial")});
  appendFilled(json, ",\"V\":{},\"ripple\":{},\"upTo\":{}",
               {fixed(r.V, 2), fixed(r.ripple, 2), fixed(r.upTo, 2)});
  appendFilled(json, ",\"VBmin\":{},\"VBmax\":{}",
               {fixed(volumeOf(r.VBmin, r), volumeDecimals(r)),
                fixed(volumeOf(r.VBmax, r), volumeDecimals(r))});
  json +=
      ",\"maxPort\":" + (r.maxPort ? fixedText(lengthOf(*r.maxPort, r), 2) : std::string("null"));
  appendFilled(json, ",\"L0\":{},\"trials\":{}", {fixed(r.L0, 2), std::to_string(r.trials)});
  appendFilled(json, ",\"best\":{},\"vented\":{},\"sealed\":{},\"tradeoff\":[",
               {boxJson(r.best, r), boxJson(r.vented, r), boxJson(r.sealed, r)});
  // The comma goes before every box but the first, so an empty trade-off gives a valid "[]".
  for (std::size_t k = 0; k < r.tradeoff.size(); ++k)
    json += (k ? "," : "") + boxJson(r.tradeoff[k], r);
  return json + "]}\n";
}

// Copies the three boxes' responses into one overlay, in the order best, vented, sealed, and
// leaves the drawing to the shared response chart.
std::string alignTextChart(const AlignReport& r, bool utf8) {
  ResponseOverlay overlay;
  overlay.title = filled("THE BOX FOR THE DRIVER{} at {} V",
                         {(r.name.empty() ? "" : ": " + r.name), fixed(r.V, 2)});
  const std::pair<const char*, const AlignedBox*> boxes[] = {
      {"the box found", &r.best}, {"vented, same VB", &r.vented}, {"sealed, same VB", &r.sealed}};
  for (const auto& [label, box] : boxes) {
    ResponseDesign design;
    design.label = label;
    // The values are matched by position, so their order must follow the members of the chart's
    // row type.
    for (const acoustics::Row& row : box->rows)
      design.rows.push_back({row.F, row.SPL, row.X, row.VP1, row.VP2, row.VP3, row.Z});
    if (box->figures) {
      // A box with figures but without this tuning, such as a sealed one, passes 0.
      design.F1 = box->figures->F1_BUILT.value_or(0);
      design.F2 = box->figures->F2_BUILT.value_or(0);
    }
    overlay.designs.push_back(std::move(design));
  }
  return responseTextChart(overlay, utf8);
}

namespace {

// Sizes in SVG pixels. The two panels stand one above the other and share their left and right
// edges. The 80 pixels between them hold the upper tick labels (at 390 + 18), its axis title (at
// 390 + 38 = 428) and the lower panel's heading (at 470 - 12 = 458), so moving one edge means
// checking these offsets.
constexpr double kWidth = 800, kHeight = 760;
constexpr double kLeft = 70, kRight = 770;
constexpr double kSplTop = 50, kSplBottom = 390;
constexpr double kTradeTop = 470, kTradeBottom = 700;
constexpr const char* kFonts = "DejaVu Sans, Verdana, Arial, sans-serif";

// How one box is drawn: its class, legend text, colour and dash pattern, an empty dash meaning a
// solid line. The box is borrowed from the report, which must outlive the curve.
struct Curve {
  const char* cls;
  const char* label;
  const char* stroke;
  const char* dash;
  const AlignedBox* box;
};

}  // namespace

// Draws the SPL panel, the legend and the trade-off panel in that order. SVG paints in document
// order, so within each panel the grid comes before the curves and the curves before the dots.
// Each open must be matched by a close; the last two calls close the trade-off group and the root.
std::string alignSvg(const AlignReport& r) {
  const Curve curves[] = {{"best", "the box found", "#0072b2", "", &r.best},
                          {"vented", "vented, same VB", "#d55e00", "8 4", &r.vented},
                          {"sealed", "sealed, same VB", "#009e73", "3 3", &r.sealed}};
  SvgWriter svg;
  svg.openRoot(kWidth, kHeight, kFonts, "13");
  const std::string title = "THE BOX FOR THE DRIVER" + (r.name.empty() ? "" : ": " + r.name);
  svg.open("title").text(title).close();
  // The white background has to come first, or it would cover what is drawn before it.
  svg.open("rect")
      .attribute("width", "100%")
      .attribute("height", "100%")
      .attribute("fill", "white")
      .close();
  const auto line = [&](double x1, double y1, double x2, double y2, const char* stroke) {
    svg.open("line").attribute("x1", x1).attribute("y1", y1).attribute("x2", x2).attribute("y2",
                                                                                           y2);
    svg.attribute("stroke", stroke).close();
  };
  const auto label = [&](double x, double y, const char* anchor, const std::string& text) {
    svg.open("text")
        .attribute("x", x)
        .attribute("y", y)
        .attribute("text-anchor", anchor)
        .text(text)
        .close();
  };
  label(kWidth / 2, 24, "middle", filled("{} at {} V", {title, fixed(r.V, 2)}));

  // The SPL panel.
  double lo = 0, hi = 0, flo = 0, fhi = 0;
  // Until the first finite level is seen, that row sets all four limits, so the zeros they start
  // with never widen the range. Rows without a finite level count for neither the levels nor the
  // frequencies.
  bool any = false;
  for (const Curve& c : curves) {
    for (const acoustics::Row& row : c.box->rows) {
      if (!std::isfinite(row.SPL)) continue;
      lo = any ? std::min(lo, row.SPL) : row.SPL;
      hi = any ? std::max(hi, row.SPL) : row.SPL;
      flo = any ? std::min(flo, row.F) : row.F;
      fhi = any ? std::max(fhi, row.F) : row.F;
      any = true;
    }
  }
  if (!any) flo = 10, fhi = 500, lo = 0, hi = 1;
  // With a top of 92 dB and a lowest level of 30 dB, the axis is asked to start from 52 dB. Levels
  // under the axis are then held on the panel's lower edge by the clamp in Y.
  lo = std::max(lo, hi - 40);  // 40 dB under the top: the passband in view
  const LinearAxis spl = niceAxis(lo, hi, 8);
  const LogAxis freq = frequencyAxis(flo, fhi);
  const double width = kRight - kLeft;
  const auto X = [&](double f) { return kLeft + placeLog(freq, f, width + 1); };
  // Pixels count downwards, so the distance up the axis is taken from the bottom edge.
  const auto Y = [&](double dB) {
    const double y = kSplBottom - placeLinear(spl.lo, spl.hi, dB, kSplBottom - kSplTop + 1);
    return std::clamp(y, kSplTop, kSplBottom);
  };
  svg.open("g").attribute("class", "panel");
  svg.open("rect").attribute("class", "plot-area").attribute("x", kLeft).attribute("y", kSplTop);
  svg.attribute("width", width).attribute("height", kSplBottom - kSplTop).attribute("fill", "none");
  svg.attribute("stroke", "black").close();
  for (const double t : ticksOf(spl.lo, spl.hi, spl.step)) {
    line(kLeft, Y(t), kRight, Y(t), "#dddddd");
    label(kLeft - 6, Y(t) + 4.5, "end", tickText(t, spl.decimals));
  }
  for (const LogTick& t : logTicks(freq)) {
    line(X(t.value), kSplTop, X(t.value), kSplBottom, t.major ? "#bbbbbb" : "#eeeeee");
    if (!t.label.empty()) label(X(t.value), kSplBottom + 18, "middle", t.label);
  }
  label(kWidth / 2, kSplBottom + 38, "middle", "frequency (Hz)");
  label(kLeft - 6, kSplTop - 12, "end", "SPL (dB)");
  for (const Curve& c : curves) {
    std::vector<Point> points;
    // A level that is not finite has no place on the panel and is left out of the points.
    for (const acoustics::Row& row : c.box->rows)
      if (std::isfinite(row.SPL)) points.push_back({X(row.F), Y(row.SPL)});
    svg.open("polyline")
        .attribute("class", c.cls)
        .attribute("points", points)
        .attribute("fill", "none");
    svg.attribute("stroke", c.stroke).attribute("stroke-width", "2");
    if (*c.dash != '\0') svg.attribute("stroke-dasharray", c.dash);
    svg.close();
  }
  svg.close();
  // The legend, with each box's F3.
  svg.open("g").attribute("class", "legend");
  for (int k = 0; k < 3; ++k) {
    // The three entries have their baselines at 340, 358 and 376, inside the panel that ends at
    // 390. Each line sample is drawn 4 pixels above its baseline, level with the middle of the
    // letters.
    const double y = kSplBottom - 50 + 18 * k;  // bottom right, under the passband
    const double x = kRight - 250;
    svg.open("line")
        .attribute("x1", x)
        .attribute("y1", y - 4)
        .attribute("x2", x + 30)
        .attribute("y2", y - 4);
    svg.attribute("stroke", curves[k].stroke).attribute("stroke-width", "2");
    if (*curves[k].dash != '\0') svg.attribute("stroke-dasharray", curves[k].dash);
    svg.close();
    // Shown whether or not the box meets the constraints, unlike in the trade-off below, which
    // takes only boxes that do.
    const std::string F3 =
        curves[k].box->candidate.F3 ? fixedText(*curves[k].box->candidate.F3, 1) + " Hz" : "none";
    label(x + 38, y, "start", filled("{}, F3 {}", {curves[k].label, F3}));
  }
  svg.close();

  // The trade-off: F3 against VB.
  // The volumes where a box meets the constraints; a volume without one
  // breaks the curve.
  std::vector<std::pair<double, double>> trade;
  // Holds indices into `trade`, not into r.tradeoff. For volumes met, met, missed, missed, met,
  // `trade` gets 3 points and `breaks` just the 2: the second miss finds the same index already at
  // the end. A miss before the first met volume records 0, and one after the last records
  // trade.size(), which the drawing loop never reaches.
  std::vector<std::size_t> breaks;  // where a stretch of met volumes starts anew
  for (const AlignedBox& b : r.tradeoff) {
    if (b.candidate.meets && b.candidate.F3) {
      trade.push_back({volumeOf(b.candidate.box.VB, r), *b.candidate.F3});
    } else if (breaks.empty() || breaks.back() != trade.size()) {
      breaks.push_back(trade.size());
    }
  }
  // The axis spans the volumes asked for, not only those with a box, so a stretch where nothing
  // meets the constraints shows as empty space.
  double vlo = volumeOf(r.VBmin, r), vhi = volumeOf(r.VBmax, r);
  // A search at a single volume has no span to draw: 50 L becomes 45 to 55 L.
  if (!(vhi > vlo)) vlo *= 0.9, vhi *= 1.1;
  double f3lo = trade.empty() ? 0 : trade.front().second, f3hi = f3lo;
  for (const auto& [vb, f3] : trade) f3lo = std::min(f3lo, f3), f3hi = std::max(f3hi, f3);
  const LinearAxis vAxis = niceAxis(vlo, vhi, 8);
  const LinearAxis fAxis = niceAxis(f3lo, f3hi, 5);
  const auto TX = [&](double vb) { return kLeft + placeLinear(vAxis.lo, vAxis.hi, vb, width + 1); };
  const auto TY = [&](double f) {
    return kTradeBottom - placeLinear(fAxis.lo, fAxis.hi, f, kTradeBottom - kTradeTop + 1);
  };
  svg.open("g").attribute("class", "panel tradeoff");
  svg.open("rect").attribute("class", "plot-area").attribute("x", kLeft).attribute("y", kTradeTop);
  svg.attribute("width", width)
      .attribute("height", kTradeBottom - kTradeTop)
      .attribute("fill", "none");
  svg.attribute("stroke", "black").close();
  for (const double t : ticksOf(fAxis.lo, fAxis.hi, fAxis.step)) {
    line(kLeft, TY(t), kRight, TY(t), "#dddddd");
    label(kLeft - 6, TY(t) + 4.5, "end", tickText(t, fAxis.decimals));
  }
  for (const double t : ticksOf(vAxis.lo, vAxis.hi, vAxis.step)) {
    line(TX(t), kTradeTop, TX(t), kTradeBottom, "#eeeeee");
    label(TX(t), kTradeBottom + 18, "middle", tickText(t, vAxis.decimals));
  }
  label(kWidth / 2, kTradeTop - 12, "middle", "the lowest F3 at each volume");
  label(kWidth / 2, kTradeBottom + 38, "middle", filled("VB ({})", {volumeUnit(r)}));
  label(kLeft - 6, kTradeTop - 12, "end", "F3 (Hz)");
  std::vector<Point> points, stretch;
  // Draws the points gathered since the last break and starts afresh. A lone point makes no line
  // and shows only as its dot; an empty stretch, as with a break at index 0, draws nothing.
  const auto drawStretch = [&] {
    if (stretch.size() > 1) {
      svg.open("polyline")
          .attribute("class", "tradeoff")
          .attribute("points", stretch)
          .attribute("fill", "none");
      svg.attribute("stroke", "#0072b2").attribute("stroke-width", "2").close();
    }
    stretch.clear();
  };
  for (std::size_t k = 0; k < trade.size(); ++k) {
    // The break is handled before point k is added, so that point opens the new stretch and is not
    // joined to the one before it.
    if (std::find(breaks.begin(), breaks.end(), k) != breaks.end()) drawStretch();
    points.push_back({TX(trade[k].first), TY(trade[k].second)});
    stretch.push_back(points.back());
  }
  // The last stretch has no break after it to draw it.
  drawStretch();
  for (const Point& p : points) {
    svg.open("circle")
        .attribute("class", "volume")
        .attribute("cx", p.x)
        .attribute("cy", p.y)
        .attribute("r", 3.0);
    svg.attribute("fill", "#0072b2").close();
  }
  // An unfilled ring of radius 6 around the best box's place, so a trade-off dot of radius 3 at
  // the same spot stays visible. Only the presence of an F3 is asked for, not that the box meets
  // the constraints.
  if (r.best.candidate.F3) {
    const double x = TX(volumeOf(r.best.candidate.box.VB, r)), y = TY(*r.best.candidate.F3);
    svg.open("circle")
        .attribute("class", "best")
        .attribute("cx", x)
        .attribute("cy", y)
        .attribute("r", 6.0);
    svg.attribute("fill", "none")
        .attribute("stroke", "#d55e00")
        .attribute("stroke-width", "2")
        .close();
  }
  svg.close();
  svg.close();
  return svg.document();
}

}  // namespace dualreflex
