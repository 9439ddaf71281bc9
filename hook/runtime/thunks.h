// Tables of thunks: one instance of a function template per slot, so that
// each slot has a code address of its own (the script list keys scripts by
// their function).
#pragma once
#include <array>
#include <type_traits>
#include <utility>

namespace thunks {
// {make(integral_constant<int, 0>), ..., make(integral_constant<int, N-1>)},
// e.g. table<8>([](auto i) { return &thunk<decltype(i)::value>; }).
template <int N, typename Make>
constexpr auto table(Make make) {
  return [make]<int... I>(std::integer_sequence<int, I...>) {
    return std::array{make(std::integral_constant<int, I>{})...};
  }(std::make_integer_sequence<int, N>{});
}
}  // namespace thunks
