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
// interpreter and every backward branch spends one unit, and so does every full kBudgetUnitBytes
// of text that a concatenation writes (a loop growing a long string costs its copying, not one unit
// a turn); once it is spent, each of them raises "Error: execution limit reached" until the budget
// is set again. 0, the default, means no limit.
extern uint64_t interpreter_budget;

inline constexpr std::size_t kBudgetUnitBytes = 1024;

// Takes that many units from a set budget, raising the error above when they use it up.
void spend_budget_units(uint64_t units);

// Spends a set budget on writing that many bytes of text.
inline void spend_budget_on_bytes(std::size_t bytes) {
  if (interpreter_budget != 0 && bytes >= kBudgetUnitBytes) spend_budget_units(bytes / kBudgetUnitBytes);
}

}  // namespace as3
