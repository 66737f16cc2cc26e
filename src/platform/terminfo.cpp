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

}  // namespace dualreflex::terminfo
