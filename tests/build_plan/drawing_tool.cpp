// The build plan's drawing on its own, for the tests that read it as XML or
// render it:
//   drawing_tool (metric | imperial | cutout)
// writes the drawing of the worked design's box (VB 60 L, F1 40 Hz, D 5 cm,
// or 2 cu ft, 30 Hz, 3 in, whose ports need bends; "cutout" the metric one
// with a 20 cm driver) to standard output, and the plan's numbers as
// "name value" lines to standard error.
#include <cstdio>
#include <cstring>
#include <iostream>

#include "box_drawing/box_drawing.h"

int main(int argc, char** argv) {
  using namespace dualreflex::build_plan;
  if (argc != 2) return 2;
  const std::string mode = argv[1];
  BoxRequest r;
  if (mode == "imperial") {
    r.units = Units::inchCubicFoot;
    r.V1 = 1.333333373069763;
    r.V2 = 0.6666666865348816;
    r.D = 3;
    r.portLength = {16.62701606750488, 16.62701606750488, 16.62701606750488};
    r.wall = 0.75;
  } else if (mode == "metric" || mode == "cutout") {
    r.V1 = 40;
    r.V2 = 20;
    r.D = 5;
    r.portLength = {6.393235683441162, 6.393235683441162, 6.393235683441162};
    r.wall = 1.8;
    if (mode == "cutout") r.driverCutout = 20;
  } else {
    return 2;
  }
  const auto made = makeBuildPlan(r);
  const BuildPlan* plan = std::get_if<BuildPlan>(&made);
  if (plan == nullptr) return 1;
  std::cout << boxDrawingSvg(r, *plan, "TEST: the box to cut");
  std::fprintf(stderr,
               "outer_width %.17g\nouter_height %.17g\nouter_depth %.17g\nwall %.17g\n"
               "partition_bottom %.17g\nD %.17g\ndriver_room %.17g\ndriver_cutout %.17g\n",
               plan->outer.width, plan->outer.height, plan->outer.depth, plan->wall,
               plan->partitionBottom, r.D, plan->driverRoom, r.driverCutout);
  for (const PortPlace& p : plan->ports)
    std::fprintf(stderr, "port%d %.17g %.17g %.17g %d %.17g\n", p.number, p.x, p.y, p.insideLength,
                 p.needsBend ? 1 : 0, r.portLength[p.number - 1]);
  return 0;
}
