// ".sol" save files: any bytes read without a crash, and whatever was read is written back in a
// form that reads as the same entries again (the escaped lines included).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "natives/shared_object_file.h"

using natives::SolEntry;
using natives::SolValue;

namespace {

bool same(const SolValue& a, const SolValue& b) {
  if (a.index() != b.index()) return false;
  if (const double* x = std::get_if<double>(&a)) {
    const double y = std::get<double>(b);
    return (std::isnan(*x) && std::isnan(y)) || *x == y;
  }
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<SolEntry> read =
      natives::parse_sol(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string written;
  for (const SolEntry& entry : read)
    natives::append_sol_line(written, entry.name, entry.value);
  const std::vector<SolEntry> again = natives::parse_sol(written);
  if (again.size() != read.size()) std::abort();
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (again[i].name != read[i].name || !same(again[i].value, read[i].value)) std::abort();
  }
  return 0;
}
