/*
 * Puts box requests through makeBuildPlan and checks the variant that comes back, which holds
 * either a BuildPlan whose geometry must be consistent or a PlanFault that must be the expected
 * one. The tests start from worked(), alter fields or fix sides through sized(), and unwrap
 * results that ought to be plans with planOf(). expectChambersRebuilt() then goes backwards from
 * the plan's dimensions to the net volumes that were asked for, so an error in the forward
 * calculation cannot hide in the check. Further tests pin the placement of ports and driver, the
 * faults at the limits, and a wide grid in which either outcome is accepted. Requests are built
 * afresh in each test, so no state passes between them.
 */
#include "build_plan/build_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dualreflex::build_plan {
namespace {

// The README's worked design: VB 60 L, F1 40 Hz, D 5 cm.
constexpr double kLVD = 6.393235683441162;

// Leaves units, sizing, bracing and driver at the defaults of BoxRequest, so a test states just
// what it changes. V1 and V2 are net volumes, 40 + 20 = 60 L.
BoxRequest worked() {
  BoxRequest r;
  r.V1 = 40;
  r.V2 = 20;
  r.D = 5;
  r.portLength = {kLVD, kLVD, kLVD};
  r.wall = 1.8;
  return r;
}

// Takes the request by value, so the caller's base stays unchanged and can be sized again. The
// sides go in as width, height, depth, and nullopt marks the one the plan must compute; none or
// two of them left open is a badRequest.
BoxRequest sized(BoxRequest r, Sizing::Kind kind, std::optional<double> w, std::optional<double> h,
                 std::optional<double> d) {
  r.sizing.kind = kind;
  r.sizing.sides = {w, h, d};
  return r;
}

// The reference points into the argument. Given a temporary, it lasts to the end of the full
// expression, so callers copy the plan or use it within the same call; binding it to a local
// reference would leave that dangling.
const BuildPlan& planOf(const std::variant<BuildPlan, PlanFault>& made) {
  if (const PlanFault* fault = std::get_if<PlanFault>(&made))
    ADD_FAILURE() << "fault " << static_cast<int>(*fault);
  // Throws std::bad_variant_access when a fault is held, which ends the test after the failure
  // above has recorded the fault's number.
  return std::get<BuildPlan>(made);
}

// The chambers rebuilt from the plan's inner size and the partition's place
// as a builder would measure them: the air between the walls, less the
// partition, the tubes beyond the wood they pass, the driver and the bracing.
void expectChambersRebuilt(const BoxRequest& r, const BuildPlan& p) {
  // Cubic centimetres in a litre or cubic inches in a cubic foot, to bring volumes to the cube of
  // the length unit.
  const double cubic = r.units == Units::centimetreLitre ? 1000 : 1728;
  const double T = r.wall;
  const double tube = std::numbers::pi * r.D * r.D / 4;
  const double floor = p.inner.width * p.inner.depth;
  const double below = floor * p.partitionBottom;
  const double above = floor * (p.inner.height - p.partitionBottom - T);
  // Bracing is a percentage of the net total and is shared by net volume. With 5 % of 60 L it
  // takes 3 L, of which V2 with its third bears 1 L and V1 bears 2 L.
  const double brace = r.bracePercent / 100 * (r.V1 + r.V2) * cubic;
  const double v2Share = r.V2 / (r.V1 + r.V2);
  // A port no longer than the wood it passes has no tube inside.
  const auto inside = [&](int port) { return std::max(0.0, r.portLength[port] - T); };
  // Ports 1 and 2 (indices 0 and 1) take their air from V1 along with the driver, while port 3
  // takes its air from V2. Moving a port to the other chamber must change both sums.
  const double V1 = (above - tube * inside(0) - tube * inside(1) - r.driverVolume * cubic -
                     brace * (1 - v2Share)) /
                    cubic;
  const double V2 = (below - tube * inside(2) - brace * v2Share) / cubic;
  EXPECT_NEAR(V1, r.V1, 0.005 * r.V1);
  EXPECT_NEAR(V2, r.V2, 0.005 * r.V2);
  // The panels of the stated joints make the outer box: their wood is the
  // outer volume less the inner one, and the partition fills its own slice.
  double wood = 0, partition = 0;
  // The partition is summed apart from the shell because it lies inside the inner box and so is no
  // part of outer less inner volume.
  for (const Panel& panel : p.cutList) {
    EXPECT_GE(panel.length, panel.width);
    EXPECT_EQ(panel.thickness, T);
    const double v = panel.count * panel.length * panel.width * panel.thickness;
    (panel.kind == PanelKind::partition ? partition : wood) += v;
  }
  const Size& o = p.outer;
  // The tolerance is relative to the wood, since the boxes tested range from a twentieth of a
  // litre to 200,000 litres.
  EXPECT_NEAR(wood, o.width * o.height * o.depth - p.inner.width * p.inner.height * p.inner.depth,
              1e-9 * wood);
  EXPECT_NEAR(partition, floor * T, 1e-9 * partition);
  EXPECT_NEAR(o.width - p.inner.width, 2 * T, 1e-9);
  EXPECT_NEAR(o.height - p.inner.height, 2 * T, 1e-9);
  EXPECT_NEAR(o.depth - p.inner.depth, 2 * T, 1e-9);
}

TEST(BuildPlan, WorkedDesignsChambersRebuildToTheirNetVolumes) {
  BoxRequest braced = worked();
  braced.bracePercent = 5;
  braced.driverVolume = 1.2;
  // The volumes are 4/3 and 2/3 cubic feet as single precision holds them, so the total is 2 cubic
  // feet.
  BoxRequest imperial;
  imperial.units = Units::inchCubicFoot;
  imperial.V1 = 1.333333373069763;
  imperial.V2 = 0.6666666865348816;
  imperial.D = 3;
  imperial.portLength = {16.62701606750488, 16.62701606750488, 16.62701606750488};
  imperial.wall = 0.75;
  BoxRequest free = worked();
  free.portLength = {9, 4, 12};  // three lengths of a free box
  const BoxRequest cases[] = {
      worked(),
      braced,
      imperial,
      free,
      sized(worked(), Sizing::Kind::inside, 30, 60, std::nullopt),
      sized(worked(), Sizing::Kind::inside, std::nullopt, 60, 25),
      sized(braced, Sizing::Kind::inside, 30, std::nullopt, 25),
      sized(worked(), Sizing::Kind::outside, std::nullopt, 70, 40),
      sized(braced, Sizing::Kind::outside, 35, std::nullopt, 30),
  };
  for (const BoxRequest& r : cases) {
    // The trace names the request in failures reported from inside the shared helper, where the
    // line alone would not tell which case failed.
    SCOPED_TRACE(testing::Message() << "V1 " << r.V1 << " wall " << r.wall << " sizing "
                                    << static_cast<int>(r.sizing.kind));
    expectChambersRebuilt(r, planOf(makeBuildPlan(r)));
  }
}

TEST(BuildPlan, SizingKeepsWhatWasGiven) {
  const BuildPlan p = planOf(makeBuildPlan(worked()));
  // worked() sets no sizing, so these are the default proportions, width to height to depth as
  // 0.62 : 1 : 0.38.
  EXPECT_NEAR(p.inner.width / p.inner.height, 0.62, 1e-12);
  EXPECT_NEAR(p.inner.depth / p.inner.height, 0.38, 1e-12);
  const BuildPlan in =
      planOf(makeBuildPlan(sized(worked(), Sizing::Kind::inside, 30, 60, std::nullopt)));
  // Inside sides must come back exactly as given. Outside sides have the walls taken off and put
  // back, so those are compared with a tolerance.
  EXPECT_EQ(in.inner.width, 30);
  EXPECT_EQ(in.inner.height, 60);
  const BuildPlan out =
      planOf(makeBuildPlan(sized(worked(), Sizing::Kind::outside, std::nullopt, 70, 40)));
  EXPECT_NEAR(out.outer.height, 70, 1e-12);
  EXPECT_NEAR(out.outer.depth, 40, 1e-12);
  EXPECT_NEAR(out.inner.height, 70 - 3.6, 1e-12);
  // The partition: V2 below it holds the gross of V2, V1 above it the gross of V1.
  const double floor = p.inner.width * p.inner.depth;
  // Gross volume is the whole space between walls and partition, before tubes, driver and bracing
  // are taken off; dividing by 1000 turns cubic centimetres into litres.
  EXPECT_NEAR(p.partitionBottom * floor / 1000, p.chamber2.gross, 1e-12);
  EXPECT_NEAR(p.partitionTop, p.partitionBottom + 1.8, 1e-12);
  EXPECT_NEAR((p.inner.height - p.partitionTop) * floor / 1000, p.chamber1.gross, 1e-9);
}

TEST(BuildPlan, PortsSitOnTheirFacesClearOfTheWalls) {
  const BuildPlan p = planOf(makeBuildPlan(worked()));
  const PortPlace& port1 = p.ports[0];
  const PortPlace& port2 = p.ports[1];
  const PortPlace& port3 = p.ports[2];
  EXPECT_EQ(port1.face, PortPlace::Face::frontBaffle);
  EXPECT_EQ(port2.face, PortPlace::Face::partition);
  EXPECT_EQ(port3.face, PortPlace::Face::frontBaffle);
  // Port 1 on V1's part of the baffle, port 3 on V2's.
  EXPECT_GE(port1.y - 2.5, p.partitionTop);
  EXPECT_LE(port1.y + 2.5, p.inner.height);
  // Heights count from the inner floor, and 2.5 is the radius of the 5 cm port, so its lower edge
  // may touch the floor but not go below it.
  EXPECT_GE(port3.y - 2.5, 0);
  EXPECT_LE(port3.y + 2.5, p.partitionBottom);
  for (const PortPlace& port : p.ports) {
    SCOPED_TRACE(port.number);
    EXPECT_GE(port.clearLeft, 0);
    EXPECT_GE(port.clearRight, 0);
    EXPECT_GE(port.clearBelow, 0);
    EXPECT_GE(port.clearAbove, 0);
    // The stated length includes the wood the port passes: 6.393 - 1.8 leaves about 4.593 cm
    // inside the box.
    EXPECT_NEAR(port.insideLength, kLVD - 1.8, 1e-12);
    EXPECT_FALSE(port.needsBend);
    EXPECT_FALSE(port.shorterThanWall);
  }
  // The two clearances and the 5 cm diameter must add up to the full side, so a port that is
  // merely clear but measured from the wrong edge still fails.
  EXPECT_NEAR(port1.clearLeft + 5 + port1.clearRight, p.inner.width, 1e-12);
  EXPECT_NEAR(port3.clearBelow + 5 + port3.clearAbove, p.heightV2, 1e-12);
  EXPECT_NEAR(port1.clearBelow + 5 + port1.clearAbove, p.inner.height - p.partitionTop, 1e-12);
  // Port 2 lies in the horizontal partition, so its below and above run along the depth of the box
  // instead of its height.
  EXPECT_NEAR(port2.clearBelow + 5 + port2.clearAbove, p.inner.depth, 1e-12);
  // The driver's room above port 1 and inside the baffle.
  EXPECT_GT(p.driverRoom, 0);
  // driverRoom is a diameter centred on driverY, hence the halves. Its circle must end under the
  // top of the baffle and start above the upper edge of port 1.
  EXPECT_LE(p.driverY + p.driverRoom / 2, p.inner.height + 1e-12);
  EXPECT_GE(p.driverY - p.driverRoom / 2, port1.y + 2.5);
}

TEST(BuildPlan, LongAndShortPortsAreTold) {
  // The imperial worked design's 16.6 in ports in a box about 10 in deep.
  BoxRequest r;
  r.units = Units::inchCubicFoot;
  r.V1 = 1.333333373069763;
  r.V2 = 0.6666666865348816;
  r.D = 3;
  r.portLength = {16.62701606750488, 16.62701606750488, 16.62701606750488};
  r.wall = 0.75;
  const BuildPlan p = planOf(makeBuildPlan(r));
  EXPECT_TRUE(p.ports[0].needsBend);
  EXPECT_TRUE(p.ports[2].needsBend);
  // Ports 1 and 3 run back from the baffle and have the inner depth as room, while port 2 stands
  // on the partition and has the height of V1.
  EXPECT_EQ(p.ports[0].room, p.inner.depth);
  EXPECT_EQ(p.ports[1].room, p.heightV1);
  BoxRequest shortPorts = worked();
  // Port 1 at 1.5 cm ends within the 1.8 cm wood, so its inside length is held at 0 instead of
  // going to -0.3. Port 3 at 6 cm leaves 4.2 cm inside and stays straight.
  shortPorts.portLength = {1.5, 50, 6};
  const BuildPlan s = planOf(makeBuildPlan(shortPorts));
  EXPECT_TRUE(s.ports[0].shorterThanWall);
  EXPECT_EQ(s.ports[0].insideLength, 0);
  EXPECT_FALSE(s.ports[2].shorterThanWall);
  EXPECT_TRUE(s.ports[1].needsBend);  // 48.2 cm up into V1 of about 43 cm
  EXPECT_FALSE(s.ports[2].needsBend);
}

TEST(BuildPlan, ImpossibleBoxesAreFaults) {
  BoxRequest bigDriver = worked();
  bigDriver.driverCutout = 40;
  BoxRequest braceAll = worked();
  braceAll.bracePercent = 100;
  BoxRequest flat = worked();
  flat.sizing.proportions = {1, 0, 1};
  BoxRequest hugePorts = worked();
  hugePorts.D = 20;
  BoxRequest noWall = worked();
  noWall.wall = 0;
  BoxRequest noPort = worked();
  noPort.portLength[1] = -1;
  // Several cases sit exactly on a limit: an outer width of 3.6 is two walls of 1.8 and leaves
  // nothing inside, and an inner height of 1.8 is filled by the partition. For "V2 lower than port
  // 3" the floor is 100 by 60 cm, so 20 L stand about 3.3 cm high, less than the 5 cm port.
  const struct {
    const char* what;
    BoxRequest request;
    PlanFault fault;
  } cases[] = {
      {"outer width of two walls", sized(worked(), Sizing::Kind::outside, 3.6, std::nullopt, 30),
       PlanFault::wallTooThick},
      {"outer depth under two walls", sized(worked(), Sizing::Kind::outside, std::nullopt, 50, 2),
       PlanFault::wallTooThick},
      {"inner height of the partition",
       sized(worked(), Sizing::Kind::inside, 30, 1.8, std::nullopt), PlanFault::noRoomForPartition},
      {"two sides to compute",
       sized(worked(), Sizing::Kind::inside, 30, std::nullopt, std::nullopt),
       PlanFault::badRequest},
      {"no side to compute", sized(worked(), Sizing::Kind::inside, 30, 60, 25),
       PlanFault::badRequest},
      {"a side of zero", sized(worked(), Sizing::Kind::inside, 0, 60, std::nullopt),
       PlanFault::badRequest},
      {"narrower than three ports", sized(worked(), Sizing::Kind::inside, 14, std::nullopt, 60),
       PlanFault::portDoesNotFit},
      {"V2 lower than port 3", sized(worked(), Sizing::Kind::inside, 100, std::nullopt, 60),
       PlanFault::portDoesNotFit},
      {"ports wider than the box", hugePorts, PlanFault::portDoesNotFit},
      {"the driver larger than the baffle", bigDriver, PlanFault::driverDoesNotFit},
      {"all bracing", braceAll, PlanFault::badBracing},
      {"a proportion of 0", flat, PlanFault::badProportions},
      {"no wall", noWall, PlanFault::badRequest},
      {"a negative port", noPort, PlanFault::badRequest},
  };
  for (const auto& c : cases) {
    const auto made = makeBuildPlan(c.request);
    const PlanFault* fault = std::get_if<PlanFault>(&made);
    // A null pointer means a plan came back where a fault was due. The assertion ends the test
    // there, before the next line would dereference it.
    ASSERT_NE(fault, nullptr) << c.what;
    EXPECT_EQ(*fault, c.fault) << c.what;
  }
}

// Boxes from a thimble to a room, every way of sizing them: each is a plan
// whose chambers rebuild to their volumes and whose holes keep clear of the
// walls, or a fault; never a plan that does not hold.
TEST(BuildPlan, EveryPlanOfAWideGridHolds) {
  // The grid has 5 * 3 * 3 * 5 = 225 requests. The counters keep the test from passing emptily, as
  // it would if each request were refused.
  int plans = 0, faults = 0;
  for (const double VB : {0.05, 3.0, 60.0, 900.0, 2e5}) {
    for (const double D : {0.5, 5.0, 30.0}) {
      for (const double wall : {0.3, 1.8, 12.0}) {
        for (const int sizing : {0, 1, 2, 3, 4}) {
          BoxRequest r;
          r.V1 = VB * 2 / 3;
          r.V2 = VB / 3;
          r.D = D;
          // Lengths follow the diameter, so thick walls meet ports shorter than the wood: with D
          // 0.5 and wall 1.8 the longest port is 1.5.
          r.portLength = {D * 1.5, D * 3, D * 0.7};
          r.wall = wall;
          r.bracePercent = 4;
          r.driverVolume = VB / 50;
          // Edge in centimetres of a cube holding VB litres, about 39.1 for 60 L, which keeps the
          // given sides in scale with the volume. Sizing 0 falls through the conditions below and
          // keeps the default proportions.
          const double side = std::cbrt(VB * 1000);
          if (sizing == 1) r = sized(r, Sizing::Kind::inside, side * 0.6, side, std::nullopt);
          if (sizing == 2) r = sized(r, Sizing::Kind::inside, std::nullopt, side * 1.2, side * 0.5);
          // The depth allows for two walls but the width does not, so a small box with thick walls
          // is refused: VB 0.05 gives a side of about 3.7, less than two walls of 12.
          if (sizing == 3)
            r = sized(r, Sizing::Kind::outside, side, std::nullopt, side * 0.5 + 2 * wall);
          if (sizing == 4) r.sizing.proportions = {1, 0.2, 3};
          const auto made = makeBuildPlan(r);
          if (std::holds_alternative<PlanFault>(made)) {
            ++faults;
            continue;
          }
          ++plans;
          SCOPED_TRACE(testing::Message()
                       << "VB " << VB << " D " << D << " wall " << wall << " sizing " << sizing);
          const BuildPlan& p = std::get<BuildPlan>(made);
          expectChambersRebuilt(r, p);
          for (const PortPlace& port : p.ports) {
            EXPECT_GE(port.clearLeft, 0);
            EXPECT_GE(port.clearRight, 0);
            EXPECT_GE(port.clearBelow, 0);
            EXPECT_GE(port.clearAbove, 0);
          }
        }
      }
    }
  }
  // Both kinds of outcome were met.
  EXPECT_GT(plans, 50);
  EXPECT_GT(faults, 10);
}

// 1e307 L is a finite double, but times 1000 it passes the largest one, about 1.8e308, and becomes
// infinite. The request must end as tooLarge, not as a plan with infinite sides.
TEST(BuildPlan, VolumesBeyondTheArithmeticAreFaults) {
  BoxRequest huge = worked();
  huge.V1 = 1e307;
  huge.V2 = 1e307;
  const auto made = makeBuildPlan(huge);
  ASSERT_TRUE(std::holds_alternative<PlanFault>(made));
  EXPECT_EQ(std::get<PlanFault>(made), PlanFault::tooLarge);
}

}  // namespace
}  // namespace dualreflex::build_plan
