#pragma once
#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace dualreflex::build_plan {

// The box to cut for a double-chamber design: geometry only, no options,
// files or words. Lengths are in the design's length unit, volumes in its
// volume unit (centimetres and litres, or inches and cubic feet).
//
// The box: the partition lies flat. V1, with the driver, is above it and V2
// below; both open on the front baffle, so ports 1 (V1 to the outside) and 3
// (V2 to the outside) are tubes on the baffle running backwards, and port 2
// stands on the partition and rises into V1 along the back wall.
//
// Joints: the top and the bottom are full outer width by full outer depth;
// the sides stand between them (inner height by outer depth); the front
// baffle and the back sit between the sides and between the top and the
// bottom (inner width by inner height); the partition fits inside (inner
// width by inner depth). Every panel, the partition too, has the wall's
// thickness. So the front baffle is the inner front face, and a place on it
// measured from the baffle's left and bottom edges is measured from the
// inner left wall and the inner bottom.
//
// What takes room inside a chamber (its gross volume is its net volume plus
// all of these):
//  - a port's air where its tube stands inside the chamber: the bore's area
//    times the length beyond the wall or partition it passes (the part
//    within the wood takes no air room; the tube's own wall is taken as
//    thin);
//  - port 2 passes the partition and stands in V1: its air beyond the
//    partition's thickness counts in V1, none in V2;
//  - the driver's own volume, in V1;
//  - the bracing, a percentage of VB = V1 + V2, shared in proportion to the
//    chambers' net volumes.

enum class Units {
  centimetreLitre,  // lengths in cm, volumes in L (1000 cm3)
  inchCubicFoot,    // lengths in in, volumes in ft3 (1728 in3)
};

/// Cubic length units in one volume unit: 1000 or 1728.
double cubicLengthsPerVolume(Units units);
/// The usual wall: 18 mm of board (1.8 cm), or 3/4 in.
double defaultWall(Units units);

/// Width (left to right seen from the front), height, depth (front to back).
struct Size {
  double width = 0, height = 0, depth = 0;
};

/// How the box's size is chosen: inner proportions, or an inner or an outer
/// size with exactly one side left to compute.
struct Sizing {
  enum class Kind { proportions, inside, outside };
  Kind kind = Kind::proportions;
  Size proportions{0.62, 1, 0.38};  // for Kind::proportions, each > 0
  /// For Kind::inside and Kind::outside: width, height, depth; one empty.
  std::array<std::optional<double>, 3> sides;
};

/// What the plan is made from.
struct BoxRequest {
  Units units = Units::centimetreLitre;
  double V1 = 0, V2 = 0;               // the chambers' net volumes
  double D = 0;                        // the ports' diameter
  std::array<double, 3> portLength{};  // ports 1, 2 and 3 (the design's LVD each)
  double wall = 0;                     // thickness of every panel
  Sizing sizing;
  double bracePercent = 0;  // of VB = V1 + V2, 0 to below 100
  double driverVolume = 0;  // the driver's own volume, in V1
  double driverCutout = 0;  // the driver's cutout diameter; 0 when not given
};

enum class PanelKind { top, bottom, side, frontBaffle, back, partition };

/// One line of the cut list; length >= width.
struct Panel {
  PanelKind kind;
  int count;
  double length, width, thickness;
};

/// Where a port goes. On the front baffle: x from the inner left wall and y
/// from the inner bottom to the port's centre. On the partition, seen from
/// above: x from the inner left wall and y from the inner front (the
/// baffle's back face).
struct PortPlace {
  enum class Face { frontBaffle, partition };
  int number;  // 1, 2, 3
  Face face;
  double x, y;
  /// From the hole's edge to the walls: left, right, below and above on the
  /// baffle (the partition is below port 1 and above port 3); on the
  /// partition, below is to the front and above to the back wall.
  double clearLeft, clearRight, clearBelow, clearAbove;
  double insideLength;  // of the tube inside its chamber
  double room;          // the chamber's inner extent along the tube
  /// The tube plus half a diameter of free air beyond its inner end is
  /// longer than the chamber is deep (or, port 2, high): it needs a bend.
  bool needsBend;
  /// The port is shorter than the wood it passes is thick: a plain hole is
  /// already longer than the port.
  bool shorterThanWall;
};

/// What one chamber holds: gross = net + ports' air + driver + bracing.
struct ChamberVolumes {
  double net, portsAir, driver, bracing, gross;
};

struct BuildPlan {
  Size inner, outer;
  double wall;
  double partitionBottom;  // the partition's lower face above the inner bottom (= V2's height)
  double partitionTop;     // its upper face
  double heightV1, heightV2;
  ChamberVolumes chamber1, chamber2;
  std::vector<Panel> cutList;
  std::array<PortPlace, 3> ports;
  /// The driver's place on the baffle, centred above port 1, and the largest
  /// cutout diameter the baffle has room for there.
  double driverX, driverY, driverRoom;
};

enum class PlanFault {
  badRequest,      // a volume, the diameter, a length or the wall not positive, or a sizing without
                   // exactly one side to compute
  badProportions,  // a proportion not positive
  badBracing,      // below 0, or 100 % or more
  wallTooThick,    // an outer side is no more than two walls
  noRoomForPartition,  // the inner height is no more than the partition's thickness
  portDoesNotFit,  // a port's hole is wider than its chamber's face, or ports 1 and 3 meet port 2's
  driverDoesNotFit,  // the driver's cutout is larger than the room above port 1
  tooLarge,          // a volume or size beyond what the arithmetic holds
};

/// The plan, or why it cannot be made.
std::variant<BuildPlan, PlanFault> makeBuildPlan(const BoxRequest& request);

}  // namespace dualreflex::build_plan
