#pragma once
#include <string>
#include <string_view>

#include "build_plan/build_plan.h"

namespace dualreflex::build_plan {

/// The panel's name in a cut list ("top", "front baffle", ...).
const char* panelName(PanelKind kind);
/// The length unit's short name: "cm" or "in".
const char* lengthUnitName(Units units);
/// The volume unit's short name: "L" or "ft3".
const char* volumeUnitName(Units units);

/// The box of a plan drawn to scale and dimensioned, as an SVG document in
/// device coordinates (no transforms, so librsvg and Chromium draw it
/// alike): the front view with the driver, the ports and the partition's
/// place, and a section from the side, front to the left, with the walls,
/// the partition and the ports' tubes and their lengths; every number in
/// the design's length unit. `request` is the one the plan was made from.
std::string boxDrawingSvg(const BoxRequest& request, const BuildPlan& plan, std::string_view title);

}  // namespace dualreflex::build_plan
