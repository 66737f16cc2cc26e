#pragma once
// The box to cut for each design of a run (--build): the choices read once
// from the options (the wall, the box's shape or size, the bracing, the
// driver's own volume), the plan made for a design from its volumes and
// ports, and the plan written as text, a table, CSV rows (the cut list, one
// panel a row) and a JSON member. The geometry is build_plan's; here are
// only the conversions and the words.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "build_plan/build_plan.h"
#include "calculator/design.h"
#include "cli/failure.h"

namespace dualreflex {

struct Options;

/// A length as typed: metres when it carried its unit, else a number in the
/// design's length unit (cm or in).
struct TypedLength {
  double value = 0;
  bool metres = false;
};

/// The run's choices for the build plan, the same for every design.
struct BuildSettings {
  bool wanted = false;              // --build
  std::optional<TypedLength> wall;  // --wall; 18 mm or 3/4 in unless given
  build_plan::Sizing::Kind kind = build_plan::Sizing::Kind::proportions;
  build_plan::Size proportions{0.62, 1, 0.38};      // --shape
  std::array<std::optional<TypedLength>, 3> sides;  // --inside or --outside, one empty
  double bracePercent = 0;                          // --brace
  double driverCubicMetres = 0;                     // --vd, or the driver file's vd
  std::optional<std::string> drawing;               // --drawing=FILE

  /// The options' choices, `driverFileVolume` the driver file's vd when it
  /// has one; a usage error naming the option when one cannot be.
  static Result<BuildSettings> read(const Options& options,
                                    const std::optional<std::string>& driverFileVolume);
};

/// Whether the build options go together: a usage error when one is given
/// without --build, two say the box's size, --drawing is given for more
/// than one design (`oneDesign` false) or the ports are slots.
Status checkBuildOptions(const Options& options, bool oneDesign);

/// A design's plan: what it was made from, and the plan or why there is none.
struct BuiltBox {
  build_plan::BoxRequest request;
  std::optional<build_plan::BuildPlan> plan;
  std::string fault;  // empty when the plan was made
};

/// The plan of a box of V1 and V2 with round ports of diameter D and
/// lengths `ports`, all in the units of `units`.
BuiltBox buildBox(const BuildSettings& settings, UnitSystem units, double V1, double V2, double D,
                  const std::array<double, 3>& ports);

/// Why a plan could not be made, in a builder's words.
std::string planFaultText(build_plan::PlanFault fault);

/// The warnings of a plan: a port that needs a bend.
std::vector<std::string> buildWarnings(const BuiltBox& box);

/// The plan as lines after the design's results, in the design's units.
std::string buildPlanText(const BuiltBox& box);
/// The plan for the builder's table: lengths to 0.1 mm or 0.01 in.
std::string buildPlanTable(const BuiltBox& box);
/// The cut list's CSV: its header, and one row a panel of design `number`.
std::string buildPlanCsvHeader();
std::string buildPlanCsv(int number, const std::string& name, const BuiltBox& box);
/// The JSON member ,"build":{...}, or ,"build":null without a plan.
std::string buildPlanJson(const BuiltBox& box);
/// The plan's drawing (SVG), titled with the system's name; empty without a plan.
std::string buildDrawing(const BuiltBox& box, const std::string& name);

}  // namespace dualreflex
