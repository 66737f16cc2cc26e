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

}  // namespace

std::string putOut(const char* sequence) {
  std::string out;
  if (sequence == nullptr || sequence == reinterpret_cast<const char*>(-1)) return out;
  sink = &out;
  tputs(sequence, 1, collect);
  sink = nullptr;
  return out;
}

std::string rawCapability(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

std::string capability(const char* name) { return putOut(rawCapability(name).c_str()); }

std::vector<std::pair<std::string, std::string>> keyCapabilities() {
  std::vector<std::string> names;
  for (const char* const* name = strnames; *name != nullptr; ++name) names.emplace_back(*name);
  // The description's own names follow its own booleans and numbers.
  if (cur_term != nullptr) {
    const TERMTYPE& type = cur_term->type;
    const int first = type.ext_Booleans + type.ext_Numbers;
    for (int i = 0; i < type.ext_Strings; ++i) names.emplace_back(type.ext_Names[first + i]);
  }
  std::vector<std::pair<std::string, std::string>> keys;
  for (const std::string& name : names) {
    if (name.empty() || name[0] != 'k') continue;
    std::string value = rawCapability(name.c_str());
    if (!value.empty()) keys.emplace_back(name, std::move(value));
  }
  return keys;
}

}  // namespace dualreflex::terminfo
