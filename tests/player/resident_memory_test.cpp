// The resident-memory reader of the frame statistics against the kernel's own accounting: memory the
// process maps counts only once it is touched, and then in both figures.
#include "player/resident_memory.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(ResidentMemory, CountsTouchedPagesOnly) {
  constexpr std::size_t kBytes = std::size_t{64} << 20;
  constexpr long kKilobytes = static_cast<long>(kBytes >> 10);
  const player::ResidentMemory before = player::read_resident_memory();
  ASSERT_GT(before.current_kb, 0);
  ASSERT_GE(before.peak_kb, before.current_kb);

  void* block = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(block, MAP_FAILED);
  const player::ResidentMemory mapped = player::read_resident_memory();
  EXPECT_LT(mapped.current_kb - before.current_kb, kKilobytes / 4) << "mapped, not yet touched";

  std::memset(block, 1, kBytes);
  const player::ResidentMemory touched = player::read_resident_memory();
  EXPECT_GE(touched.current_kb - before.current_kb, kKilobytes * 15 / 16);
  EXPECT_GE(touched.peak_kb, touched.current_kb);
  munmap(block, kBytes);
}

}  // namespace
