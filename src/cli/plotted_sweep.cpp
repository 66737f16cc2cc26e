/*
 * Collects one point for each design or gap reported, in call order, and builds a fresh plot from
 * them whenever a text or SVG chart is requested.
 */
#include "cli/plotted_sweep.h"

#include <cmath>

#include "base/fields.h"

namespace dualreflex {

namespace {

// The one value of a quantity that the chart shows: its stored value.
float chartedValue(const ComputedDesign& design, Given quantity) {
  switch (quantity) {
    // W and H have a null field in the quantity table, so the default branch would dereference a
    // null member pointer for them.
    case Given::W: return *design.W;
    case Given::H: return *design.H;
    default: return design.record.*quantityOf(quantity).field;
  }
}

}  // namespace

void PlottedSweep::add(const ComputedDesign& design) {
  points_.push_back({chartedValue(design, quantity_), design.record.LVD});
}

void PlottedSweep::gap(const std::string& text) {
  const auto x = storeSingle(*readWholeNumber(text));
  // A NaN length marks the gap; x is NaN too when storeSingle gives no value.
  points_.push_back({x ? static_cast<double>(*x) : NAN, NAN});
}

PlotSweep PlottedSweep::sweep() const {
  const QuantityRow& row = quantityOf(quantity_);
  const QuantityRow& length = quantityOf(Given::D);
  return PlotSweep{row.label, unitOf(row, units_), unitOf(length, units_), points_};
}

std::string PlottedSweep::text(bool utf8) const { return textChart(sweep(), utf8); }
std::string PlottedSweep::svg() const { return svgChart(sweep()); }

}  // namespace dualreflex
