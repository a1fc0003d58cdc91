// The ".sol" file format without a virtual machine: the lines written for each kind of value, the
// reading rules line by line, the escaped form, and the replacement of the file on disk that keeps
// the old save whenever the new one cannot be written whole.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "natives/shared_object_file.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using natives::SolEntry;
using natives::SolValue;

const SolValue kNull = std::monostate{};
// NaN never compares equal to itself, so the tests compare values through describe, which prints
// every NaN the same way, instead of comparing the variants directly.
const double kNaN = std::nan("");

// Appends to an empty buffer, so the result is exactly the text that append_sol_line adds for this
// one entry, trailing line feed included.
std::string line_of(const std::string& name, const SolValue& value) {
  std::string out;
  natives::append_sol_line(out, name, value);
  return out;
}

// A value as text for messages and comparisons: NaN equals NaN here.
std::string describe(const SolValue& value) {
  // The cases follow SolValue's alternative order: 0 is the empty monostate, 1 is bool, 2 is
  // double, and any other index is read as a string.
  switch (value.index()) {
    case 0:
      return "null";
    case 1:
      return std::get<bool>(value) ? "bool true" : "bool false";
    case 2:
      // to_string prints six decimals, so two numbers closer than one millionth read alike here;
      // for example, -2.5e-7 becomes "number -0.000000".
      return std::isnan(std::get<double>(value)) ? "number NaN"
                                                 : "number " + std::to_string(std::get<double>(value));
    default:
      return "string \"" + std::get<std::string>(value) + "\"";
  }
}

void write_text(const fs::path& path, const std::string& text) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the caller reads or resizes the file; binary mode keeps the bytes as given.
  std::ofstream(path, std::ios::binary) << text;
}

// One entry and the exact bytes that append_sol_line must produce for it.
struct Written {
  std::string name;
  SolValue value;
  std::string line;
};

// Every value the plain form can hold is written plainly, exactly as older saves were.
const Written kPlain[] = {
    {"level", std::string("ice"), "level\ts\tice\n"},
    {"score", 12.5, "score\tn\t12.5\n"},
    {"sound", true, "sound\tb\ttrue\n"},
    {"muted", false, "muted\tb\tfalse\n"},
    {"nothing", kNull, "nothing\tz\tnull\n"},
    {"small", -2.5e-7, "small\tn\t-2.5e-7\n"},
    {"inf", HUGE_VAL, "inf\tn\tInfinity\n"},
    {"ninf", -HUGE_VAL, "ninf\tn\t-Infinity\n"},
    {"nan", kNaN, "nan\tn\tNaN\n"},
    {"", std::string("v"), "\ts\tv\n"},
    {"empty", std::string(), "empty\ts\t\n"},
    {"tabs", std::string("a\tb\t"), "tabs\ts\ta\tb\t\n"},
    {"cr", std::string("a\rb\r"), "cr\ts\ta\rb\r\n"},
    {"path\\n", std::string("C:\\new\\table"), "path\\n\ts\tC:\\new\\table\n"},
    {"bytes\xff", std::string("\xc3\x28\x00z", 4), std::string("bytes\xff\ts\t\xc3\x28\x00z\n", 14)},
};

// What the plain form cannot hold goes under the type letter e, both fields escaped.
const Written kEscaped[] = {
    {"msg", std::string("x\nevil\ts\tinjected"), "msg\te\tsx\\nevil\\ts\\tinjected\n"},
    {"a\tb", 1.0, "a\\tb\te\tn1\n"},
    {"line\nfeed", true, "line\\nfeed\te\tbtrue\n"},
    {"tab\t", kNull, "tab\\t\te\tznull\n"},
    {"back\\slash\n", std::string("\\n\n\\"), "back\\\\slash\\n\te\ts\\\\n\\n\\\\\n"},
    {"", std::string("\n"), "\te\ts\\n\n"},
};

TEST(SolFile, WritesThePlainFormWheneverItHoldsTheValue) {
  // Each plain entry is written on its own; the name after the check tells which entry failed.
  for (const Written& w : kPlain)
    EXPECT_EQ(line_of(w.name, w.value), w.line) << w.name;
}

TEST(SolFile, WritesTheEscapedFormForLineFeedsAndTabsInNames) {
  // Each escaped entry carries a line feed or tab in its name, or a line feed in a string value,
  // so the plain tab-separated form could not hold it.
  for (const Written& w : kEscaped)
    EXPECT_EQ(line_of(w.name, w.value), w.line) << w.name;
}

TEST(SolFile, EveryWrittenLineReadsBackUnchanged) {
  std::string file;
  // Pointers into both static tables, in write order, so that read[i] pairs with all[i] by
  // position.
  std::vector<const Written*> all;
  for (const Written& w : kPlain)
    all.push_back(&w);
  for (const Written& w : kEscaped)
    all.push_back(&w);
  for (const Written* w : all)
    natives::append_sol_line(file, w->name, w->value);
  // All plain and escaped lines share one file here, so a line that spilled into or swallowed its
  // neighbour would change the count or shift every later entry.
  const std::vector<SolEntry> read = natives::parse_sol(file);
  // ASSERT stops the test before the indexed loop, which would read past the end of read if an
  // entry was lost.
  ASSERT_EQ(read.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(read[i].name, all[i]->name) << i;
    EXPECT_EQ(describe(read[i].value), describe(all[i]->value)) << all[i]->name;
  }
}

// One input line and what parse_sol should make of it; when kept is false the line must give no
// entry, and name and value are not checked.
struct ReadCase {
  std::string line;
  bool kept;
  std::string name;
  SolValue value;
};

// One line each, as a user may have edited it or an older player written it.
const ReadCase kReadCases[] = {
    {"x\tb\ttrue", true, "x", true},
    {"x\tb\tTRUE", true, "x", false},
    {"x\tb\t1", true, "x", false},
    {"x\tn\tabc", true, "x", kNaN},
    {"x\tn\t 0x10 ", true, "x", 16.0},
    {"x\tn\t1e999", true, "x", HUGE_VAL},
    {"x\tn\t", true, "x", 0.0},
    {"x\tq\t1", true, "x", kNull},
    {"x\tz\tanything", true, "x", kNull},
    {"x\tss\tv", true, "x", kNull},
    {"x\t\t", true, "x", kNull},
    {"\ts\tv", true, "", std::string("v")},
    {"msg\ts\ta\tb", true, "msg", std::string("a\tb")},
    {"x\ts\tv\r", true, "x", std::string("v\r")},
    {"x\ts\t\\n\\t", true, "x", std::string("\\n\\t")},
    {"\xff\xfe\ts\t\xc3", true, "\xff\xfe", std::string("\xc3")},
    // escaped lines
    {"a\\tb\te\ts\\\\x\\n", true, "a\tb", std::string("\\x\n")},
    {"x\te\tn2.5", true, "x", 2.5},
    {"x\te\tbtrue", true, "x", true},
    {"x\te\tzwhatever", true, "x", kNull},
    {"x\te\tsa\tb", true, "x", std::string("a\tb")},
    // skipped
    {"", false, "", kNull},
    {"no tab at all", false, "", kNull},
    {"x\t", false, "", kNull},
    {"x\ts", false, "", kNull},
    {"\t", false, "", kNull},
    {"x\te\t", false, "", kNull},
    {"x\te\tq1", false, "", kNull},
    {"x\te\ts\\", false, "", kNull},
    {"x\te\ts\\r", false, "", kNull},
    {"bad\\q\te\ts1", false, "", kNull},
};

TEST(SolFile, ReadsEachLineByTheReadingRules) {
  for (const ReadCase& c : kReadCases) {
    // Each case is a whole file of one line with no trailing line feed.
    const std::vector<SolEntry> read = natives::parse_sol(c.line);
    if (!c.kept) {
      EXPECT_TRUE(read.empty()) << "line " << c.line;
      continue;
    }
    ASSERT_EQ(read.size(), 1u) << "line " << c.line;
    EXPECT_EQ(read[0].name, c.name) << "line " << c.line;
    // describe lets an expected NaN match a NaN that was read.
    EXPECT_EQ(describe(read[0].value), describe(c.value)) << "line " << c.line;
  }
}

// Only \n ends a line: the \r before it stays in the value, as "1\r" and "3\r" show; the empty
// line and the line without tabs are dropped without shifting the rest; the repeated name "a"
// gives two entries in file order; the last line needs no line feed.
TEST(SolFile, SplitsAtLineFeedsOnlyAndKeepsFileOrder) {
  const std::vector<SolEntry> read =
      natives::parse_sol("a\ts\t1\r\n\nskipped\nb\tn\t2\na\ts\t3\r\nlast\tb\ttrue");
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0].name, "a");
  EXPECT_EQ(describe(read[0].value), "string \"1\r\"");
  EXPECT_EQ(read[1].name, "b");
  EXPECT_EQ(read[2].name, "a");
  EXPECT_EQ(describe(read[2].value), "string \"3\r\"");
  EXPECT_EQ(read[3].name, "last");
  EXPECT_EQ(describe(read[3].value), "bool true");
}

TEST(SolFile, ReadsAFileOfManyMegabytes) {
  TempDir dir;
  // 3u << 20 is 3,145,728 nines, far past the range of a double, so the number reads as infinity;
  // the string after it is 2u << 20, or 2,097,152 bytes, and ends the file without a line feed.
  std::string text = "big\tn\t" + std::string(3u << 20, '9') + "\nnext\ts\t";
  text += std::string(2u << 20, 'x');
  write_text(dir / "big.sol", text);
  std::vector<SolEntry> read;
  // push_back copies each entry the callback receives, so the vector holds its own copies.
  natives::read_sol_file(dir / "big.sol", [&read](SolEntry& e) { read.push_back(e); });
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(describe(read[0].value), describe(HUGE_VAL));
  EXPECT_EQ(std::get<std::string>(read[1].value).size(), 2u << 20);
}

// A missing file is an empty save; one that exists but cannot be read gives its reason, so that
// the caller can keep it rather than write over it.
TEST(SolFile, AMissingFileReadsEmptyAnUnreadableOneGivesTheReason) {
  TempDir dir;
  write_text(dir / "plain.sol", "a\tn\t1\n");
  fs::create_directories(dir / "directory.sol");
  // Resizing to zero leaves an empty regular file, which must read as no entries and no error.
  fs::resize_file(dir / "plain.sol", 0);
  write_text(dir / "huge.sol", "a\tn\t1\n");
  // One byte past 256 MiB; the expected reason for this file is "File too large", and the callback
  // must never run.
  fs::resize_file(dir / "huge.sol", (std::uintmax_t{256} << 20) + 1);  // sparse: nothing is written
  // mkfifo returns 0 on success; a FIFO is expected to be refused as "not a regular file".
  ASSERT_EQ(::mkfifo((dir / "fifo.sol").c_str(), 0600), 0);
  write_text(dir / "locked.sol", "a\tn\t1\n");
  // Only the owner's write bit is left, so a read by anyone but root fails with "Permission
  // denied".
  fs::permissions(dir / "locked.sol", fs::perms::owner_write);
  struct Case {
    fs::path path;
    std::string reason;
    bool needs_permissions = false;  // root reads anything
  };
  // An empty reason means the read succeeded, and these count as missing: an absent file, an empty
  // one, a path below a regular file, and a name of 300 plus 4 = 304 bytes, beyond the 255-byte
  // limit.
  const Case cases[] = {
      {dir / "missing.sol", ""},
      {dir / "plain.sol", ""},
      {dir / "plain.sol" / "below.sol", ""},
      {dir / (std::string(300, 'n') + ".sol"), ""},
      {dir / "directory.sol", "Is a directory"},
      {dir / "huge.sol", "File too large"},
      {dir / "fifo.sol", "not a regular file"},
      {dir / "locked.sol", "Permission denied", true},
  };
  for (const Case& c : cases) {
    // Root reads the locked file anyway, so that case would not fail when run as root.
    if (c.needs_permissions && ::geteuid() == 0) continue;
    int entries = 0;
    // The return value is the reason text; the counter shows that no entry reaches the callback,
    // even on the paths that fail.
    EXPECT_EQ(natives::read_sol_file(c.path, [&entries](SolEntry&) { ++entries; }), c.reason) << c.path;
    EXPECT_EQ(entries, 0) << c.path;
  }
}

TEST(SolFile, WritingCreatesTheDirectoryAndReplacesTheFileWhole) {
  TempDir dir;
  const fs::path file = dir / "deeper" / "save" / "settings.sol";
  // Neither deeper nor save exists yet; the first write must create both directories.
  EXPECT_EQ(natives::write_sol_file(file, "old\ts\tlong old contents\n"), "");
  // The shorter new contents replace the longer old ones whole, leaving no tail of the old text.
  EXPECT_EQ(natives::write_sol_file(file, "new\tb\ttrue\n"), "");
  EXPECT_EQ(slurp_text(file), "new\tb\ttrue\n");
  EXPECT_EQ(natives::write_sol_file(file, ""), "");
  EXPECT_EQ(slurp_text(file), "");
  // Exactly one entry remains in the directory, so no temporary file is left behind after each
  // save.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST(SolFile, ALeftoverOrPlantedTemporaryFileIsReplacedNotFollowed) {
  TempDir dir;
  write_text(dir / "elsewhere", "untouched");
  // The temporary name for this save; a symlink is planted there to check that the write makes a
  // new file rather than writing through the link.
  const fs::path temp = natives::sol_temporary_path(dir / "game.sol");
  fs::create_symlink(dir / "elsewhere", temp);
  EXPECT_EQ(natives::write_sol_file(dir / "game.sol", "a\tz\tnull\n"), "");
  EXPECT_EQ(slurp_text(dir / "elsewhere"), "untouched");
  EXPECT_EQ(slurp_text(dir / "game.sol"), "a\tz\tnull\n");
  // symlink_status checks the link itself; exists on the plain status would follow it to
  // "elsewhere", which still exists.
  EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
}

// Every save whose own name fits the file system's 255 bytes can be written, whatever the length.
TEST(SolFile, ANameThatFitsIsWrittenWhateverItsLength) {
  TempDir dir;
  // Adding ".sol" gives names of up to 251 + 4 = 255 bytes, the longest a single name may be; the
  // temporary name must still fit for each of them.
  for (std::size_t length : {1u, 200u, 246u, 247u, 248u, 249u, 250u, 251u}) {
    const fs::path file = dir / (std::string(length, 'n') + ".sol");
    EXPECT_EQ(natives::write_sol_file(file, "a\tn\t1\n"), "") << length;
    EXPECT_EQ(slurp_text(file), "a\tn\t1\n") << length;
    // The temporary file lives in the save's own directory, not elsewhere.
    EXPECT_EQ(natives::sol_temporary_path(file).parent_path(), dir.path()) << length;
  }
  // Eight lengths give eight saves, and no temporary file is left among them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 8);
  // Different saves get different temporary names, so two saves in one directory never share one.
  EXPECT_NE(natives::sol_temporary_path(dir / "a.sol"), natives::sol_temporary_path(dir / "b.sol"));
}

// Each way a save can fail keeps the old file as it was and leaves no temporary file behind.
TEST(SolFile, AFailedWriteKeepsTheOldFile) {
  struct Case {
    const char* what;
    // Prepares the directory; returns the file to write.
    fs::path (*prepare)(const TempDir&);
    std::string reason;
    bool needs_permissions;  // root ignores them
  };
  const Case cases[] = {
      {"the save directory is a file",
       [](const TempDir& d) {
         write_text(d / "save", "a file");
         return d / "save" / "game.sol";
       },
       "Not a directory", false},
      {"the file is a directory",
       [](const TempDir& d) {
         fs::create_directories(d / "game.sol" / "inside");
         return d / "game.sol";
       },
       "Is a directory", false},
      {"the directory is read-only",
       [](const TempDir& d) {
         fs::create_directories(d / "ro");
         write_text(d / "ro" / "game.sol", "old\ts\tsave\n");
         fs::permissions(d / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         return d / "ro" / "game.sol";
       },
       "Permission denied", true},
  };
  for (const Case& c : cases) {
    if (c.needs_permissions && ::geteuid() == 0) continue;
    TempDir dir;
    const fs::path file = c.prepare(dir);
    // Only the read-only case has a regular file to compare; in the other two cases, the path is
    // missing or a directory.
    const bool had_file = fs::is_regular_file(file);
    const std::string before = had_file ? slurp_text(file) : std::string();
    EXPECT_EQ(natives::write_sol_file(file, "new\ts\tsave\n"), c.reason) << c.what;
    if (had_file) {
      EXPECT_EQ(slurp_text(file), before) << c.what;
    }
    // symlink_status, so that a leftover link at the temporary path would also count.
    EXPECT_FALSE(fs::exists(fs::symlink_status(natives::sol_temporary_path(file)))) << c.what;
    // Gives the owner full rights on the parent again, so TempDir can remove the read-only
    // directory; in the first case, the parent is the plain file "save".
    fs::permissions(file.parent_path(), fs::perms::owner_all, fs::perm_options::add);
  }
}

// A disk that fills up halfway through the save: the file-size limit stops the write part of the
// way, as a full disk would.
TEST(SolFile, ASaveThatStopsHalfwayKeepsTheOldFile) {
  TempDir dir;
  const fs::path file = dir / "progress.sol";
  const std::string old_save = "level\ts\tice\nscore\tn\t12.5\n";
  write_text(file, old_save);
  // A 256 KiB save against a 64 KiB file-size limit, so the write stops a quarter of the way in.
  const std::string new_save(256 * 1024, 'x');

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 64 * 1024;
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG, "File too large", instead of
  // killing the test process.
  void (*previous)(int) = ::signal(SIGXFSZ, SIG_IGN);
  // The limit is set around this one call only, then restored with the signal, so the test's own
  // reads and writes are not limited.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  const std::string reason = natives::write_sol_file(file, new_save);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previous);

  EXPECT_EQ(reason, "File too large");
  // The 27-byte old save is still there, whole, after the failed write.
  EXPECT_EQ(slurp_text(file), old_save);
  EXPECT_FALSE(fs::exists(natives::sol_temporary_path(file)));
}

}  // namespace
