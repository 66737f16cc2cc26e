#pragma once
// The designs of the command line: --vb, --f1 and --d (or the W and H of
// --slot), each one value or a sweep START:STOP:STEP, and one design for
// every combination of their values, the last quantity turning fastest.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/design_request.h"
#include "cli/failure.h"
#include "cli/options.h"
#include "cli/quantities.h"
#include "cli/sweep.h"

namespace dualreflex {

class SweepProduct {
 public:
  /// The product of the options' values; a usage error when a value is
  /// neither a number nor a sweep or the product is too large.
  static Result<SweepProduct> of(const Options& options);

  /// Whether any quantity is swept (otherwise there is one design).
  bool swept() const { return swept_; }
  std::uint64_t count() const { return count_; }
  /// The one swept quantity, when there is exactly one.
  std::optional<Given> sweptQuantity() const;

  /// The value texts of design n, by Given.
  struct Values {
    std::string text[kGivenCount];
    const std::string& of(Given given) const { return text[static_cast<int>(given)]; }
  };
  Values values(std::uint64_t n) const;
  /// The request of design n.
  DesignRequest request(const Values& values, const Name& name, UnitSystem units) const;
  /// Where design n is in the sweep: its swept values as options, "--d 1"
  /// or "--vb 50 --slot 8x2".
  std::string where(const Values& values) const;

 private:
  struct Axis {
    Given quantity;
    SweepAxis values;
  };
  std::vector<Axis> axes_;
  bool slot_ = false;
  bool swept_ = false;
  std::uint64_t count_ = 1;
};

}  // namespace dualreflex
