#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace dualreflex {

/// Error positions: every place of the program from which a failing operation
/// is called, numbered once here so that no two places share a number. The
/// number is shown after " at pgm-ctr:" in the error line.
namespace position {

inline constexpr std::uint16_t kSelectDisplayMode = 1;
// The answers of the dialogue.
inline constexpr std::uint16_t kMenuSelection = 2;
inline constexpr std::uint16_t kUnitAnswer = 3;
inline constexpr std::uint16_t kSystemName = 4;
inline constexpr std::uint16_t kTotalVolume = 5;
inline constexpr std::uint16_t kLowerFrequency = 6;
inline constexpr std::uint16_t kPortDiameter = 7;
inline constexpr std::uint16_t kPrintAnswer = 8;
inline constexpr std::uint16_t kAgainAnswer = 9;
// The stored quantities of the computation.
inline constexpr std::uint16_t kStoreV1 = 10;
inline constexpr std::uint16_t kStoreV2 = 11;
inline constexpr std::uint16_t kStoreF2 = 12;
inline constexpr std::uint16_t kStoreA = 13;
inline constexpr std::uint16_t kStoreFV = 14;
inline constexpr std::uint16_t kVentQuotient = 15;
inline constexpr std::uint16_t kStoreLVD = 16;
// The printed report's heading.
inline constexpr std::uint16_t kReportTab = 23;
inline constexpr std::uint16_t kReportHeading = 24;
inline constexpr std::array<std::uint16_t, 3> kReportHeadingLineEnds{25, 26, 27};
inline constexpr std::uint16_t kReportEndJob = 52;
// Running out of memory anywhere else in the dialogue (the answers' own
// places are above).
inline constexpr std::uint16_t kDialogueStorage = 53;
// The builder's choices of the command line: the values read, then the
// quantities stored.
inline constexpr std::uint16_t kEndCorrection = 60;
inline constexpr std::uint16_t kTemperature = 61;
inline constexpr std::uint16_t kSlotWidth = 62;
inline constexpr std::uint16_t kSlotHeight = 63;
inline constexpr std::uint16_t kStoreSpeedOfSound = 64;
inline constexpr std::uint16_t kStoreVentConstant = 65;
inline constexpr std::uint16_t kStoreSlotArea = 66;
inline constexpr std::uint16_t kStoreSlotDiameter = 67;
inline constexpr std::uint16_t kStoreSlotFV = 68;

/// The places of one value line (V1, V2, F1, F2, D, LVD): its number on the
/// result screen and the four printer calls of its paper line.
struct ValueLine {
  std::uint16_t screenNumber;
  std::uint16_t paperLabel;
  std::uint16_t paperNumber;
  std::uint16_t paperSuffix;
  std::uint16_t paperLineEnd;
};
inline constexpr ValueLine kV1Line{17, 28, 29, 30, 31};
inline constexpr ValueLine kV2Line{18, 32, 33, 34, 35};
inline constexpr ValueLine kF1Line{19, 36, 37, 38, 39};
inline constexpr ValueLine kF2Line{20, 40, 41, 42, 43};
inline constexpr ValueLine kDLine{21, 44, 45, 46, 47};
inline constexpr ValueLine kLVDLine{22, 48, 49, 50, 51};

namespace detail {
inline constexpr std::uint16_t kSinglePlaces[] = {kSelectDisplayMode,
                                                  kMenuSelection,
                                                  kUnitAnswer,
                                                  kSystemName,
                                                  kTotalVolume,
                                                  kLowerFrequency,
                                                  kPortDiameter,
                                                  kPrintAnswer,
                                                  kAgainAnswer,
                                                  kStoreV1,
                                                  kStoreV2,
                                                  kStoreF2,
                                                  kStoreA,
                                                  kStoreFV,
                                                  kVentQuotient,
                                                  kStoreLVD,
                                                  kReportTab,
                                                  kReportHeading,
                                                  kReportEndJob,
                                                  kDialogueStorage,
                                                  kEndCorrection,
                                                  kTemperature,
                                                  kSlotWidth,
                                                  kSlotHeight,
                                                  kStoreSpeedOfSound,
                                                  kStoreVentConstant,
                                                  kStoreSlotArea,
                                                  kStoreSlotDiameter,
                                                  kStoreSlotFV};
inline constexpr ValueLine kValueLines[] = {kV1Line, kV2Line, kF1Line, kF2Line, kDLine, kLVDLine};

// A plain array and loops: constant evaluation of std::vector and std::sort
// is not in every standard library the program is built with.
constexpr bool allDistinct() {
  std::array<std::uint16_t,
             std::size(kSinglePlaces) + kReportHeadingLineEnds.size() + 5 * std::size(kValueLines)>
      all{};
  std::size_t n = 0;
  for (const std::uint16_t p : kSinglePlaces) all[n++] = p;
  for (const std::uint16_t p : kReportHeadingLineEnds) all[n++] = p;
  for (const ValueLine& l : kValueLines) {
    for (const std::uint16_t p :
         {l.screenNumber, l.paperLabel, l.paperNumber, l.paperSuffix, l.paperLineEnd})
      all[n++] = p;
  }
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (all[i] == all[j]) return false;
  return true;
}
static_assert(allDistinct(), "two places of the program share an error position");
}  // namespace detail

}  // namespace position
}  // namespace dualreflex
