/*
 * Builds Failures of each kind, from finished words or from a pattern and its pieces; runError
 * keeps its default of 0, as none of these sets it.
 */
#include "cli/failure.h"

namespace dualreflex {

Failure usageFailure(std::string message) { return {FailureKind::usage, std::move(message)}; }
Failure designFailure(std::string message) { return {FailureKind::design, std::move(message)}; }
Failure deviceFailure(std::string message) { return {FailureKind::device, std::move(message)}; }

Failure filledFailure(FailureKind kind, const char* pattern, const TextPiece* pieces,
                      std::size_t count) {
  return {kind, filledPieces(pattern, pieces, count)};
}

}  // namespace dualreflex
