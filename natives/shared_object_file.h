// The ".sol" files of flash.net.SharedObject: one text line per property, "name<TAB>type<TAB>value",
// with the type letters z (null), b (Boolean), n (Number) and s (String). A name holding a tab or a
// line feed, or a String holding a line feed, cannot stand in such a line: it is written under the
// type letter e, with the real type letter first in the value and both fields escaped (\\, \t, \n).
// No script machinery is needed here: the script class converts between these values and its data
// object.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace natives {

// A stored value: null, Boolean, Number or String.
using SolValue = std::variant<std::monostate, bool, double, std::string>;

struct SolEntry {
  std::string name;
  SolValue value;
};

// Calls add with the entry of each line of a file's bytes, in file order (a name may come more than
// once; the last one wins when they are set in order). Lines that do not follow the format are
// skipped; a type letter other than the five gives null, a number that does not parse gives NaN.
// Nothing is kept between the calls, so a file of many lines costs no more than its entries do.
void parse_sol(std::string_view bytes, const std::function<void(SolEntry&)>& add);
// The same entries as a list.
std::vector<SolEntry> parse_sol(std::string_view bytes);

// Appends the line of one property, line feed included: the plain form whenever it can hold the
// name and the value, the escaped form otherwise.
void append_sol_line(std::string& out, std::string_view name, const SolValue& value);

// parse_sol over the file's bytes, and the empty string; nothing is added when there is no such
// file. A file that exists but cannot be read whole (no permission, an I/O error, a directory,
// beyond the whole-file limit) adds nothing and gives the reason ("Permission denied").
std::string read_sol_file(const std::filesystem::path& path, const std::function<void(SolEntry&)>& add);

// Removes the file (an empty directory in its place too), and gives the empty string, also when
// there is no such file; otherwise the reason it stays ("Permission denied").
std::string remove_sol_file(const std::filesystem::path& path);

// Where write_sol_file writes before the rename: a hidden name in the file's directory, short
// enough for any file system whatever the file's own name, fixed for each file (so a leftover of a
// crash is replaced by the next write of the same file) and different for different files.
std::filesystem::path sol_temporary_path(const std::filesystem::path& path);

// Replaces the file with the bytes so that it holds either its old contents or the new ones, never
// a mixture: creates the parent directories, writes the temporary file with every write and the
// close checked, syncs it and renames it over the file. On failure the old file stays, the
// temporary one is removed, and the reason is returned ("No space left on device"); on success, the
// empty string.
std::string write_sol_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace natives
