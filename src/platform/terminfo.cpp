#include "platform/terminfo.h"

#include <term.h>

namespace dualreflex::terminfo {

namespace {

// tputs hands its bytes to a function without context: the one string being
// filled, on the thread that fills it.
thread_local std::string* sink = nullptr;

int collect(int byte) {
  sink->push_back(static_cast<char>(byte));
  return byte;
}

bool present(const char* value) { return value != nullptr && value != reinterpret_cast<char*>(-1); }

std::string heldString(const std::string& name) {
  const char* value = tigetstr(const_cast<char*>(name.c_str()));
  return present(value) ? std::string(value) : std::string();
}

std::string putOut(const char* sequence) {
  std::string out;
  if (!present(sequence)) return out;
  sink = &out;
  tputs(sequence, 1, collect);
  sink = nullptr;
  return out;
}

}  // namespace

Capabilities Capabilities::ofCurrentTerminal() {
  Capabilities capabilities;
  for (std::size_t i = 0; i < std::size(kStringNames); ++i) {
    capabilities.held_[i] = heldString(std::string(kStringNames[i]));
    capabilities.out_[i] = putOut(capabilities.held_[i].c_str());
  }
  for (std::size_t i = 0; i < std::size(kNumberNames); ++i) {
    const int value = tigetnum(const_cast<char*>(std::string(kNumberNames[i]).c_str()));
    capabilities.numbers_[i] = value >= 0 ? value : -1;
  }
  for (std::size_t i = 0; i < std::size(kFlagNames); ++i)
    capabilities.flags_[i] = tigetflag(const_cast<char*>(std::string(kFlagNames[i]).c_str())) > 0;
  // The keys: the standard names, then the description's own, which follow
  // its own booleans and numbers among its extended names.
  std::vector<std::string> names;
  for (const char* const* name = strnames; *name != nullptr; ++name) names.emplace_back(*name);
  if (cur_term != nullptr) {
    const TERMTYPE& type = cur_term->type;
    const int first = type.ext_Booleans + type.ext_Numbers;
    for (int i = 0; i < type.ext_Strings; ++i) names.emplace_back(type.ext_Names[first + i]);
  }
  for (const std::string& name : names) {
    if (name.empty() || name[0] != 'k') continue;
    std::string value = heldString(name);
    if (!value.empty()) capabilities.keys_.emplace_back(name, std::move(value));
  }
  return capabilities;
}

bool load(const char* type, int fd, int& status) {
  status = 0;
  return setupterm(const_cast<char*>(type), fd, &status) == 0;
}

void unload() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

std::string withParameters(const std::string& held, int first) {
  // tiparm answers in one buffer of its own: put out before the next call.
  return putOut(tiparm(held.c_str(), first));
}

std::string withParameters(const std::string& held, int first, int second) {
  return putOut(tiparm(held.c_str(), first, second));
}

}  // namespace dualreflex::terminfo
