// Settings of the bytecode interpreter (as3::Vm::interpret, declared in script/vm.h).
#pragma once

#include <cstdint>

namespace as3 {

// The deepest nesting of interpreter calls; one more raises "Error: stack overflow".
inline constexpr int kMaxCallDepth = 300;

// A budget for runs of untrusted code that must end (the fuzz targets): every call of the
// interpreter and every backward branch spends one unit; once it is spent, each of them raises
// "Error: execution limit reached" until the budget is set again. 0, the default, means no limit.
extern std::uint64_t interpreter_budget;

}  // namespace as3
