#pragma once
#include <utility>

namespace dualreflex {

/// A callable passed down to a function that calls it before it returns,
/// by reference: no copy and no allocation, and one small calling function
/// per kind of callable (std::function makes a class of several for each,
/// which the web page downloads).
template <typename Signature>
class FunctionRef;

template <typename Result, typename... Arguments>
class FunctionRef<Result(Arguments...)> {
 public:
  /// `callable` must outlive the FunctionRef.
  template <typename Callable>
  FunctionRef(const Callable& callable)  // NOLINT: converts as std::function does
      : callable_(&callable), call_([](const void* c, Arguments... arguments) -> Result {
          return (*static_cast<const Callable*>(c))(std::forward<Arguments>(arguments)...);
        }) {}

  Result operator()(Arguments... arguments) const {
    return call_(callable_, std::forward<Arguments>(arguments)...);
  }

 private:
  const void* callable_;
  Result (*call_)(const void*, Arguments...);
};

}  // namespace dualreflex
