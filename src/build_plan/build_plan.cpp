#include "build_plan/build_plan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dualreflex::build_plan {

double cubicLengthsPerVolume(Units units) {
  return units == Units::centimetreLitre ? 1000.0 : 1728.0;
}

double defaultWall(Units units) { return units == Units::centimetreLitre ? 1.8 : 0.75; }

namespace {

bool positive(double value) { return std::isfinite(value) && value > 0; }

// The side of the inner proportions' scale s at which the box holds `gross`
// besides its partition: a c s^2 (b s - T) = gross, rising for s > T / b.
double proportionScale(const Size& p, double wall, double gross) {
  const auto held = [&](double s) { return p.width * p.depth * s * s * (p.height * s - wall); };
  double low = wall / p.height;
  // At low + cbrt(gross / abc) the box holds at least `gross`.
  double high = low + std::cbrt(gross / (p.width * p.height * p.depth));
  for (int i = 0; i < 200 && low < high; ++i) {
    const double middle = low + (high - low) / 2;
    if (middle <= low || middle >= high) break;
    (held(middle) < gross ? low : high) = middle;
  }
  return high;
}

// The inner size from the sizing, holding `gross` besides the partition.
std::variant<Size, PlanFault> innerSize(const Sizing& sizing, double wall, double gross) {
  if (sizing.kind == Sizing::Kind::proportions) {
    const Size& p = sizing.proportions;
    if (!positive(p.width) || !positive(p.height) || !positive(p.depth))
      return PlanFault::badProportions;
    const double s = proportionScale(p, wall, gross);
    return Size{p.width * s, p.height * s, p.depth * s};
  }
  int unknown = -1;
  std::array<double, 3> side{};
  for (int i = 0; i < 3; ++i) {
    if (!sizing.sides[i]) {
      if (unknown >= 0) return PlanFault::badRequest;
      unknown = i;
      continue;
    }
    side[i] = *sizing.sides[i];
    if (!positive(side[i])) return PlanFault::badRequest;
    if (sizing.kind == Sizing::Kind::outside) {
      if (side[i] <= 2 * wall) return PlanFault::wallTooThick;
      side[i] -= 2 * wall;
    }
  }
  if (unknown < 0) return PlanFault::badRequest;
  enum { width, height, depth };
  if (unknown == height) {
    side[height] = gross / (side[width] * side[depth]) + wall;
  } else {
    if (side[height] <= wall) return PlanFault::noRoomForPartition;
    side[unknown] = gross / (side[width + depth - unknown] * (side[height] - wall));
  }
  return Size{side[width], side[height], side[depth]};
}

}  // namespace

std::variant<BuildPlan, PlanFault> makeBuildPlan(const BoxRequest& r) {
  const double T = r.wall, D = r.D;
  if (!positive(r.V1) || !positive(r.V2) || !positive(D) || !positive(T))
    return PlanFault::badRequest;
  for (const double length : r.portLength)
    if (!positive(length)) return PlanFault::badRequest;
  if (!(r.driverVolume >= 0) || !(r.driverCutout >= 0) || !std::isfinite(r.driverVolume) ||
      !std::isfinite(r.driverCutout))
    return PlanFault::badRequest;
  if (!(r.bracePercent >= 0 && r.bracePercent < 100)) return PlanFault::badBracing;

  const double cubic = cubicLengthsPerVolume(r.units);
  const double area = std::numbers::pi * (D / 2) * (D / 2);
  std::array<double, 3> inside{};
  for (int i = 0; i < 3; ++i) inside[i] = std::max(0.0, r.portLength[i] - T);
  const double share = r.bracePercent / 100;

  BuildPlan plan{};
  plan.wall = T;
  // In the design's volume unit.
  plan.chamber1.net = r.V1;
  plan.chamber1.portsAir = area * (inside[0] + inside[1]) / cubic;
  plan.chamber1.driver = r.driverVolume;
  plan.chamber1.bracing = share * r.V1;
  plan.chamber2.net = r.V2;
  plan.chamber2.portsAir = area * inside[2] / cubic;
  plan.chamber2.driver = 0;
  plan.chamber2.bracing = share * r.V2;
  for (ChamberVolumes* c : {&plan.chamber1, &plan.chamber2})
    c->gross = c->net + c->portsAir + c->driver + c->bracing;

  const double gross1 = plan.chamber1.gross * cubic, gross2 = plan.chamber2.gross * cubic;
  if (!std::isfinite(gross1 + gross2)) return PlanFault::tooLarge;
  const auto size = innerSize(r.sizing, T, gross1 + gross2);
  if (const PlanFault* fault = std::get_if<PlanFault>(&size)) return *fault;
  const Size in = std::get<Size>(size);
  if (!positive(in.width) || !positive(in.height) || !positive(in.depth) ||
      !std::isfinite(in.width * in.height * in.depth + 2 * T))
    return PlanFault::tooLarge;
  plan.inner = in;
  plan.outer = {in.width + 2 * T, in.height + 2 * T, in.depth + 2 * T};
  const double floor = in.width * in.depth;
  plan.heightV2 = gross2 / floor;
  plan.heightV1 = gross1 / floor;
  plan.partitionBottom = plan.heightV2;
  plan.partitionTop = plan.heightV2 + T;

  plan.cutList = {
      {PanelKind::top, 1, plan.outer.width, plan.outer.depth, T},
      {PanelKind::bottom, 1, plan.outer.width, plan.outer.depth, T},
      {PanelKind::side, 2, in.height, plan.outer.depth, T},
      {PanelKind::frontBaffle, 1, in.width, in.height, T},
      {PanelKind::back, 1, in.width, in.height, T},
      {PanelKind::partition, 1, in.width, in.depth, T},
  };
  for (Panel& p : plan.cutList)
    if (p.length < p.width) std::swap(p.length, p.width);

  // Ports 1 and 3 by the left wall, port 2 by the right and the back: the
  // tubes of 1 and 3 run back beside port 2, never into it. Half a diameter
  // of wood is left between a hole and a wall or the partition.
  const double r2 = D / 2;
  const auto place = [&](int number, PortPlace::Face face, double x, double y, double spanX,
                         double spanY, double room) {
    PortPlace p{};
    p.number = number;
    p.face = face;
    p.x = x;
    p.y = y;
    p.clearLeft = x - r2;
    p.clearRight = spanX - x - r2;
    p.clearBelow = y - r2;
    p.clearAbove = spanY - y - r2;
    p.insideLength = inside[number - 1];
    p.room = room;
    p.needsBend = p.insideLength + r2 > room;
    p.shorterThanWall = r.portLength[number - 1] < T;
    return p;
  };
  using Face = PortPlace::Face;
  // On the baffle port 1's y counts from the inner bottom, its room from the
  // partition's upper face; port 3 sits in the middle of V2's height.
  PortPlace port1 =
      place(1, Face::frontBaffle, D, plan.partitionTop + D, in.width, in.height, in.depth);
  port1.clearBelow = port1.y - r2 - plan.partitionTop;
  PortPlace port3 =
      place(3, Face::frontBaffle, D, plan.heightV2 / 2, in.width, plan.heightV2, in.depth);
  PortPlace port2 =
      place(2, Face::partition, in.width - D, in.depth - D, in.width, in.depth, plan.heightV1);
  plan.ports = {port1, port2, port3};
  for (const PortPlace& p : plan.ports)
    if (p.clearLeft < 0 || p.clearRight < 0 || p.clearBelow < 0 || p.clearAbove < 0)
      return PlanFault::portDoesNotFit;
  // Port 1's tube and port 2's hole side by side.
  if (port2.x - r2 < port1.x + r2) return PlanFault::portDoesNotFit;

  // The driver above port 1, half a diameter clear of it.
  const double driverBottom = port1.y + D;
  plan.driverRoom = std::max(0.0, std::min(in.width, in.height - driverBottom));
  plan.driverX = in.width / 2;
  plan.driverY = (driverBottom + in.height) / 2;
  if (r.driverCutout > plan.driverRoom) return PlanFault::driverDoesNotFit;
  return plan;
}

}  // namespace dualreflex::build_plan
