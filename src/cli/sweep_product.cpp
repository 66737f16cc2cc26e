/*
 * Turns the command line's options into a numbered list of designs. One axis is built per
 * quantity, either a sweep or a single fixed text, and the product of their counts is the number
 * of designs. A design is never stored: its number is split into one index per axis, which gives
 * its value texts, and those texts then serve both to build the request and to describe its place
 * in the sweep.
 */
#include "cli/sweep_product.h"

#include <algorithm>

#include "base/text.h"
#include "cli/excerpt.h"
#include "cli/value.h"

namespace dualreflex {

// VB and F1 must be set, and D too when there is no slot: they are dereferenced here without a
// check.
Result<SweepProduct> SweepProduct::of(const Options& options) {
  SweepProduct product;
  product.slot_ = options.slot.has_value();
  std::string texts[kGivenCount];
  texts[static_cast<int>(Given::VB)] = *options.VB;
  texts[static_cast<int>(Given::F1)] = *options.F1;
  if (options.slot) {
    const auto slot = splitSlot(*options.slot);
    if (!slot) {
      return usageFailure("invalid slot '{}' for --slot: WxH, such as 10x2.5",
                          {excerpt(*options.slot)});
    }
    texts[static_cast<int>(Given::W)] = slot->W;
    texts[static_cast<int>(Given::H)] = slot->H;
  } else {
    texts[static_cast<int>(Given::D)] = *options.D;
  }
  const Given order[] = {Given::VB, Given::F1, options.slot ? Given::W : Given::D, Given::H};
  // Garbage on the command line is a usage error: read as 0 it would give a
  // plainly wrong design without a word.
  for (const Given q : order) {
    if (q == Given::H && !options.slot) continue;
    std::string& text = texts[static_cast<int>(q)];
    // Blanks around a value are taken, as a batch field's are.
    text = std::string(trimBlanks(text));
    const std::string option = q == Given::W || q == Given::H
                                   ? std::string("--slot ") + quantityOf(q).label
                                   : nameOf(q, Naming::option);
    auto axis = SweepAxis::parse(text);
    if (!axis)
      return usageFailure("invalid sweep '{}' for {}: {}",
                          {excerpt(text), option, axis.failure().message});
    // An unswept axis keeps its text unchanged, so parse has not shown that it is a number; that
    // is checked here.
    if (!axis->swept() && !Value::read(text).number)
      return usageFailure(notANumber(nameOf(q, Naming::option), text));
    product.swept_ = product.swept_ || axis->swept();
    product.axes_.push_back({q, std::move(*axis)});
  }
  // The pointers refer into axes_, so they are taken only once it has stopped growing.
  std::vector<const SweepAxis*> axes;
  for (const Axis& axis : product.axes_) axes.push_back(&axis.values);
  const auto count = sweepSize(axes);
  if (!count) return count.failure();
  product.count_ = *count;
  return product;
}

std::optional<Given> SweepProduct::sweptQuantity() const {
  std::optional<Given> swept;
  for (const Axis& axis : axes_) {
    if (!axis.values.swept()) continue;
    // A second swept axis gives the same empty result as none at all; swept() tells the two apart.
    if (swept) return std::nullopt;
    swept = axis.quantity;
  }
  return swept;
}

SweepProduct::Values SweepProduct::values(std::uint64_t n) const {
  Values values;
  // Reads n as a mixed-radix number, last axis first. With counts 1, 2 and 3, n = 4 gives the last
  // axis index 1 (4 % 3), the middle one 1 and the first 0.
  for (std::size_t a = axes_.size(); a-- > 0;) {
    const SweepAxis& axis = axes_[a].values;
    values.text[static_cast<int>(axes_[a].quantity)] = axis.valueText(n % axis.count());
    n /= axis.count();
  }
  return values;
}

DesignRequest SweepProduct::request(const Values& values, const Name& name,
                                    UnitSystem units) const {
  DesignRequest request{name,
                        units,
                        Value::read(values.of(Given::VB)),
                        Value::read(values.of(Given::F1)),
                        Value::read(values.of(Given::D)),
                        std::nullopt,
                        std::nullopt,
                        {}};
  // W and H stay empty without a slot, which is how the request shows that D applies.
  if (slot_)
    request.W = Value::read(values.of(Given::W)), request.H = Value::read(values.of(Given::H));
  return request;
}

std::string SweepProduct::where(const Values& values) const {
  std::string where;
  bool slotSwept = false;
  for (const Axis& axis : axes_) {
    if (!axis.values.swept()) continue;
    if (axis.quantity == Given::W || axis.quantity == Given::H) {
      slotSwept = true;
    } else {
      where += filled("{}{} {}", {(where.empty() ? "" : " "), nameOf(axis.quantity, Naming::option),
                                  values.of(axis.quantity)});
    }
  }
  // W and H share one option, so both are written even when only one is swept: W fixed at 8 with H
  // at 3 reads 8x3.
  if (slotSwept)
    where += filled("{}{} {}x{}", {(where.empty() ? "" : " "), nameOf(Given::W, Naming::option),
                                   values.of(Given::W), values.of(Given::H)});
  return where;
}

}  // namespace dualreflex
