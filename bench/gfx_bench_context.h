// The GL behind the renderer benchmark: either no GL at all (every GL call does nothing, so the time
// is the renderer's own) or Mesa's software renderer through SDL's offscreen driver.
#pragma once

#include <utility>

// Makes a GL ES 2.0 context current, once; does nothing for the no-GL build.
void open_bench_context();

// The frame size the benchmark draws at.
std::pair<int, int> bench_frame_size();
