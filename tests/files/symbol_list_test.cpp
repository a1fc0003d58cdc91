/*
 * Tests the symbol list kept as Main/symbols.txt inside a cache directory. write_symbols_file
 * writes one id, TAB, name line per entry through a .part file and replaces any earlier list
 * whole. read_symbols_file maps each name to swf_image_cache_path of its id and gives an empty map
 * when the file is missing. Ids are read with std::stoi, so its exceptions come through for bad
 * ids.
 */
#include "files/symbol_list.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "files/data_layout.h"
#include "tests/files/expect_error.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_dir.h"
#include "writers/level_writer.h"

using namespace files;
using namespace writers;

namespace fs = std::filesystem;

namespace {

// Writes raw text where the reader looks, bypassing the writer, so that malformed lines can be fed
// to it.
void write_list(const TempDir& dir, std::string_view text) {
  write_fixture_file(dir / "Main" / "symbols.txt", Bytes(text.begin(), text.end()));
}

TEST(SymbolList, WritesSortedLinesAndReadsThemBack) {
  TempDir dir;
  const fs::path cache = dir / "cache";  // created by the writer
  write_symbols_file(cache, {{"b", 7}, {"a", 300}});
  // Lines come out in name order (a before b) even though a has the larger id.
  EXPECT_EQ(slurp_text(cache / "Main" / "symbols.txt"), "300\ta\n7\tb\n");
  // The temporary file no longer exists after a successful write.
  EXPECT_FALSE(fs::exists(cache / "Main" / "symbols.txt.part"));

  write_symbols_file(cache, {{"ui.Button", 65535}});  // replaces the earlier list whole
  EXPECT_EQ(slurp_text(cache / "Main" / "symbols.txt"), "65535\tui.Button\n");
  const auto symbols = read_symbols_file(cache);
  ASSERT_EQ(symbols.size(), 1u);
  EXPECT_EQ(symbols.at("ui.Button"), swf_image_cache_path(cache, 65535));

  write_symbols_file(cache, {});
  // An empty map still writes the list, leaving an empty file rather than removing it.
  EXPECT_EQ(slurp_text(cache / "Main" / "symbols.txt"), "");
}

TEST(SymbolList, WriteFailureNamesTheList) {
  TempDir dir;
  // A directory in place of the temporary file makes the write fail. The error names the final
  // list path, and no list file is left behind.
  fs::create_directories(dir / "Main" / "symbols.txt.part");  // the temporary file cannot be opened
  expect_error<std::runtime_error>(
      [&] {
        write_symbols_file(dir.path(), {{"a", 1}});
      },
      (dir / "Main" / "symbols.txt").string() + ": write failed");
  EXPECT_FALSE(fs::exists(dir / "Main" / "symbols.txt"));
}

TEST(SymbolList, MissingListIsEmpty) {
  TempDir dir;
  EXPECT_TRUE(read_symbols_file(dir.path()).empty());
}

TEST(SymbolList, ReadsLinesByTheirRules) {
  struct Case {
    const char* what;
    std::string text;
    std::map<std::string, uint16_t> expected;
  };
  // Ids go through stoi and are then cut to 16 bits: 65537 becomes 1, -1 becomes 65535, and +5
  // becomes 5. stoi skips leading blanks and stops at the first non-digit, so " 42x" gives 42.
  // Only the first TAB splits a line, so the name keeps any later TABs and a trailing CR.
  const Case cases[] = {
      {"skips empty lines and lines without TAB; later lines win",
       "12\tFoo\n\nno tab here\n13\tFoo\n",
       {{"Foo", 13}}},
      {"leading blank and trailing letters around the digits", " 42x\tBar\n", {{"Bar", 42}}},
      {"ids cut to 16 bits", "65537\tA\n-1\tB\n+5\tC\n", {{"A", 1}, {"B", 65535}, {"C", 5}}},
      {"the rest of the line is the name", "7\tname\twith\ttabs\r\n", {{"name\twith\ttabs\r", 7}}},
      {"empty name and last line without line feed", "1\t\n2\tlast", {{"", 1}, {"last", 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_list(dir, c.text);
    std::map<std::string, fs::path> expected;
    for (const auto& [name, id] : c.expected)
      expected[name] = swf_image_cache_path(dir.path(), id);
    EXPECT_EQ(read_symbols_file(dir.path()), expected);
  }
}

TEST(SymbolList, BadIdsRaiseTheConversionErrors) {
  struct Case {
    const char* text;
    bool out_of_range;
  };
  // x, an empty id and a lone minus have no digits and raise invalid_argument. 2147483648 and
  // -2147483649 lie just outside int and raise out_of_range. A good line before a bad one does not
  // save the read.
  const Case cases[] = {
      {"1\tok\nx\tA\n", false},  {"\tA\n", false},           {"-\tA\n", false},
      {"2147483648\tA\n", true}, {"-2147483649\tA\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    write_list(dir, c.text);
    if (c.out_of_range) {
      expect_error<std::out_of_range>([&] { read_symbols_file(dir.path()); }, "stoi");
    } else {
      expect_error<std::invalid_argument>([&] { read_symbols_file(dir.path()); }, "stoi");
    }
  }
}

}  // namespace
