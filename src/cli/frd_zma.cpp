/*
 * Checks that the options allow an FRD or ZMA file, writes a design's simulated response as one,
 * and names it. The option checks need no design; responseFile and responseFileName each take one
 * computed design, and treat any format but frd as zma, so they are for these two formats only.
 */
#include "cli/frd_zma.h"

#include "base/printed_number.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cli/formats.h"

namespace dualreflex {

bool isResponseFile(OutputFormat format) {
  return format == OutputFormat::frd || format == OutputFormat::zma;
}

bool writesFilePerDesign(const Options& options) {
  // Goes by the path's last character alone; whether the directory exists is not asked here.
  return isResponseFile(options.format) && options.output && !options.output->empty() &&
         options.output->back() == '/';
}

Status checkResponseFileOptions(const Options& options, bool oneDesign) {
  if (!isResponseFile(options.format)) return {};
  const std::string format = options.format == OutputFormat::frd ? "frd" : "zma";
  if (!options.response)
    return usageFailure("'--format {}' writes the response: it needs '--response' and the driver",
                        {format});
  if (!oneDesign && !writesFilePerDesign(options))
    return usageFailure(
        "'--format {}' for a sweep or a batch writes a file a design: give '-o DIR/'", {format});
  if (options.report && *options.report == "-")
    return usageFailure("'--format {}' and '--report -' both want standard output", {format});
  return {};
}

std::string responseFile(OutputFormat format, const ComputedDesign& design) {
  if (!design.simulation) return "";
  const Simulation& s = *design.simulation;
  const DesignRecord& r = design.record;
  const bool metric = design.units == UnitSystem::metric;
  const bool frd = format == OutputFormat::frd;
  const std::string number = "design " + std::to_string(design.number);
  // visibleText keeps a line end in the name from breaking the '*' comment line in two. The number
  // identifies a design without a name.
  std::string text = filled(
      "* dualreflex: {}: VB {}{}, F1 {} Hz, D {}{}, LVD {}{}\n",
      {(design.name.empty() ? number : filled("{} ({})", {visibleText(design.name), number})),
       jsonNumber(r.VB), (metric ? " L" : " cu ft"), jsonNumber(r.F1), jsonNumber(r.D),
       (metric ? " cm" : " in"), jsonNumber(r.LVD), (metric ? " cm" : " in")});
  appendFilled(text, "* drive {} V RMS", {fixed(s.V, 2)});
  text += frd ? "; level at 1 m in half space\n" : "; impedance at the amplifier's terminals\n";
  text += frd ? "* Freq(Hz) SPL(dB) Phase(deg)\n" : "* Freq(Hz) Z(ohm) Phase(deg)\n";
  for (const acoustics::Row& row : s.rows) {
    appendFixed(text, row.F, decimalsKeepingTwoDigits(row.F, 2));
    text += ' ';
    appendFixed(text, frd ? row.SPL : row.Z, frd ? 2 : 3);
    text += ' ';
    appendFixed(text, frd ? row.PHASE : row.ZPHASE, 1);
    text += '\n';
  }
  return text;
}

std::string responseFileName(OutputFormat format, const ComputedDesign& design) {
  constexpr std::size_t kLongestName = 64;
  std::string name;
  // Works on bytes, not characters: "Box 1/é" gives "Box_1___", as the é is two bytes in UTF-8. A
  // '.' is kept only after the first byte, so ".box" gives "_box".
  for (const char c : design.name) {
    if (name.size() == kLongestName) break;
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || (c == '.' && !name.empty());
    name += kept ? c : '_';
  }
  if (name.empty()) name = "design";
  // The number keeps designs apart whose names come out the same.
  return filled("{}-{}{}", {name, std::to_string(design.number),
                            (format == OutputFormat::frd ? ".frd" : ".zma")});
}

}  // namespace dualreflex
