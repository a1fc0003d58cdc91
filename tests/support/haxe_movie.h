// For the tests that run a compiled Haxe program inside the test process: the program's code from
// its movie, and the check of the lines it printed against its expected file. Header only; the
// test links the SWF reader (korvanel_convert_lib).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert/swf_reader.h"
#include "script/abc_file.h"
#include "tests/support/slurp.h"

namespace haxe_movie {

// The ABC block of the movie file at path, parsed. Throws std::runtime_error "cannot read <path>"
// for a file that is missing or empty, and the reader's and parser's errors.
inline as3::AbcFile read_abc(const char* path) {
  const std::vector<uint8_t> movie = slurp(path);
  if (movie.empty()) throw std::runtime_error(std::string("cannot read ") + path);
  as3::AbcFile abc;
  as3::AbcFile::parse(abc, convert::read_swf_file(movie.data(), movie.size()).abc);
  return abc;
}

// Expects the printed lines to be those of the file at expected_path, one failure for every line
// that differs, "(no line)" standing for the lines past the end of either.
inline void expect_printed(const std::vector<std::string>& lines, const char* expected_path) {
  std::ifstream in(expected_path);
  std::vector<std::string> expected;
  for (std::string line; std::getline(in, line);)
    expected.push_back(line);
  for (std::size_t i = 0; i < std::max(lines.size(), expected.size()); ++i)
    EXPECT_EQ(i < lines.size() ? lines[i] : "(no line)", i < expected.size() ? expected[i] : "(no line)")
        << "line " << i + 1;
}

}  // namespace haxe_movie
