#include "cli/batch_columns.h"

#include "base/ascii_case.h"
#include "base/utf8.h"
#include "cli/excerpt.h"
#include "cli/quantities.h"

namespace dualreflex {

namespace {

std::string column(Given given) { return lowerCase(quantityOf(given).label); }

}  // namespace

BatchColumns::BatchColumns(const BatchRecord& header) : count_(header.fieldCount) {
  for (const std::string& name : header.fields) names_.push_back(lowerCase(name));
  for (std::size_t i = 0; i < names_.size(); ++i) {
    at_.emplace(names_[i], i);
    if (const auto p = driverParameterNamed(names_[i]); p && !driverAt_[static_cast<int>(*p)])
      driverAt_[static_cast<int>(*p)] = i;
  }
}

bool BatchColumns::hasDriver() const {
  for (const auto& at : driverAt_)
    if (at) return true;
  return false;
}

std::string BatchColumns::missing() const {
  std::string missing;
  const auto add = [&](const std::string& what) { missing += (missing.empty() ? "" : ", ") + what; };
  for (const char* needed : {"name", "units"})
    if (!has(needed)) add(needed);
  for (const Given given : {Given::VB, Given::F1})
    if (!has(column(given))) add(column(given));
  if (!has(column(Given::D)) && !slot())
    add(std::string(quantityOf(Given::D).label) + " (or " + quantityOf(Given::W).label + " and " +
        quantityOf(Given::H).label + ")");
  return missing;
}

const std::string& BatchColumns::field(const BatchRecord& record, const std::string& name) const {
  static const std::string kNone;
  const auto at = at_.find(name);
  return at == at_.end() || at->second >= record.fields.size() ? kNone : record.fields[at->second];
}

// Why a field that the designs read is no text: the first that is not UTF-8.
std::string BatchColumns::badField(const BatchRecord& record) const {
  for (std::size_t i = 0; i < names_.size() && i < record.fields.size(); ++i) {
    const std::string& name = names_[i];
    const std::size_t bad = invalidUtf8At(record.fields[i]);
    if (bad == std::string::npos) continue;
    const auto given = givenOfColumn(name);
    if (!given && name != "name" && name != "units" && !driverParameterNamed(name)) continue;  // not read
    return "the " + (given ? std::string(quantityOf(*given).label) : name) +
           " field is not valid UTF-8 at byte " + std::to_string(bad + 1);
  }
  return {};
}

Result<DesignRequest> BatchColumns::requestOf(const BatchRecord& record) const {
  if (record.broken) return designFailure("a quoted field is not closed");
  if (record.overlong)
    return designFailure("a field is longer than " + std::to_string(BatchRecord::kLongestField) + " bytes");
  if (record.fieldCount != count_) {
    return designFailure("expected " + std::to_string(count_) + " fields as in the header, found " +
                         std::to_string(record.fieldCount));
  }
  if (std::string bad = badField(record); !bad.empty()) return designFailure(std::move(bad));
  auto name = readName(field(record, "name"));
  if (!name) return std::move(name).failure().as(FailureKind::design);
  const std::string units = lowerCase(field(record, "units"));
  if (units != "metric" && units != "imperial")
    return designFailure("invalid units '" + excerpt(field(record, "units")) + "': metric or imperial");
  const auto value = [&](Given given) { return Value::read(field(record, column(given))); };
  DesignRequest request{std::move(*name), units == "metric" ? UnitSystem::metric : UnitSystem::imperial,
                        value(Given::VB), value(Given::F1), value(Given::D), std::nullopt, std::nullopt, {}};
  // An empty driver field leaves the run's parameter as it is.
  for (int p = 0; p < kDriverParameterCount; ++p) {
    if (driverAt_[p] && *driverAt_[p] < record.fields.size() && !record.fields[*driverAt_[p]].empty())
      request.driver[p] = record.fields[*driverAt_[p]];
  }
  // A row with W and H is a slot; its D (the equivalent diameter of the
  // program's own output) is not read.
  if (slot() && !(field(record, column(Given::W)).empty() && field(record, column(Given::H)).empty())) {
    request.W = value(Given::W);
    request.H = value(Given::H);
  }
  return request;
}

}  // namespace dualreflex
