// Settings of the bytecode interpreter (as3::Vm::interpret, declared in script/vm.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace as3 {

// The deepest nesting of interpreter calls; one more raises "Error: stack overflow".
inline constexpr int kMaxCallDepth = 300;

// The most values the frames of all running calls may hold together (registers, operand and scope
// stacks); a call or a push beyond it raises "Error: stack overflow: ...". Far above what compiled
// code needs, and it keeps a hostile file from claiming gigabytes through deep stacks.
inline constexpr std::size_t kMaxFrameValues = std::size_t{1} << 22;

// A budget for runs of untrusted code that must end (the fuzz targets): every call of the
// interpreter and every backward branch spends one unit; once it is spent, each of them raises
// "Error: execution limit reached" until the budget is set again. 0, the default, means no limit.
extern std::uint64_t interpreter_budget;

}  // namespace as3
