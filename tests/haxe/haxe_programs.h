// The Haxe-compiled test programs, for tests that link korvanel_haxe (which builds the movies and
// defines where they are) and korvanel_convert_lib (the SWF reader):
//   for (const std::string& name : haxe_programs()) {
//     as3::AbcFile abc;
//     as3::AbcFile::parse(abc, haxe_program_abc(name));
//     ... construct "Korvanel1", call onAddedToStage(), compare the trace lines with
//     haxe_expected_lines(name) ...
//   }
// Program.main() runs the program too, without the document class and its native base.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert/swf_reader.h"
#include "tests/support/slurp.h"

using namespace convert;

#ifndef KORVANEL_HAXE_BIN
#error "link korvanel_haxe to use the Haxe test programs"
#endif

inline std::vector<std::string> haxe_programs() {
  std::vector<std::string> names;
  std::stringstream list(KORVANEL_HAXE_PROGRAMS);
  for (std::string name; std::getline(list, name, ',');)
    names.push_back(name);
  return names;
}

// The ABC block of the program's movie.
inline std::vector<uint8_t> haxe_program_abc(const std::string& program) {
  std::string path = std::string(KORVANEL_HAXE_BIN) + "/" + program + ".swf";
  if (!std::filesystem::exists(path)) throw std::runtime_error("cannot open " + path);
  const std::vector<uint8_t> movie = slurp(path);
  return read_swf_file(movie.data(), movie.size()).abc;
}

// The lines the program prints through trace, in order.
inline std::vector<std::string> haxe_expected_lines(const std::string& program) {
  std::string path = std::string(KORVANEL_HAXE_SRC) + "/" + program + "/" + program + ".expected";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}
