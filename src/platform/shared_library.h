#pragma once
#include <dlfcn.h>

namespace dualreflex {

/// A system library loaded at run time, when it is first needed, so that a
/// run that never needs it loads none of it.
class SharedLibrary {
 public:
  explicit SharedLibrary(const char* name) : handle_(::dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  // Never closed: its functions may still run on other threads at the end.

  bool loaded() const { return handle_ != nullptr; }

  /// Looks up `symbol` as the function pointer `function`; false when absent.
  template <typename Function>
  bool find(const char* symbol, Function& function) const {
    function = handle_ ? reinterpret_cast<Function>(::dlsym(handle_, symbol)) : nullptr;
    return function != nullptr;
  }

 private:
  void* handle_;
};

}  // namespace dualreflex

// One list per library names each function once: a list macro
// `LIST(X)` holds one `X(member, function)` a function, and
//   struct Table { LIST(DUALREFLEX_LIBRARY_MEMBER) };
// declares each member with the type of the library's own declaration
// (decltype(&::function), so the header checks every type), while
//   bool complete = true LIST(DUALREFLEX_LIBRARY_FIND);
// looks each one up by its name in `library` and fills `table`.
#define DUALREFLEX_LIBRARY_MEMBER(member, function) decltype(&::function) member = nullptr;
#define DUALREFLEX_LIBRARY_FIND(member, function) &&library.find(#function, table.member)
