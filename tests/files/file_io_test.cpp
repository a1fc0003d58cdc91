/*
 * Tests the file helpers. read_whole_file returns a file's exact bytes or throws a runtime_error
 * naming the path, and refuses files above kMaxWholeFileSize. write_file_atomically writes to the
 * target name plus ".part" and then moves that over the target. Stale or planted ".part" files and
 * symbolic links at either name are replaced rather than followed. path_to_string keeps a path
 * unnormalized.
 */
#include "files/file_io.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/files/expect_error.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_dir.h"
#include "writers/level_writer.h"

using namespace files;
using namespace writers;

namespace fs = std::filesystem;

namespace {

TEST(ReadWholeFile, ReadsBytesUnchanged) {
  TempDir dir;
  // The bytes include CR, LF, 0x1A and NUL, which a text-mode read could change or stop at. An
  // empty file gives an empty buffer rather than an error.
  const Bytes content = {0x00, 0x0D, 0x0A, 0x1A, 0xFF, 0x0A, 0x00};
  write_fixture_file(dir / "f.bin", content);
  EXPECT_EQ(read_whole_file(dir / "f.bin"), content);
  write_fixture_file(dir / "empty.bin", {});
  EXPECT_TRUE(read_whole_file(dir / "empty.bin").empty());
}

TEST(ReadWholeFile, MissingFileNamesThePathAsSpelled) {
  TempDir dir;
  // The ".." component stays in the message, showing that the path is neither normalized nor
  // resolved before it is reported.
  const fs::path spelled = dir.path() / "sub" / ".." / "missing.bin";
  expect_error<std::runtime_error>([&] { read_whole_file(spelled); }, "cannot open " + spelled.string());
}

// A size query that fails is a plain read error naming the path, as every other failure is.
TEST(ReadWholeFile, DirectoryCannotBeRead) {
  TempDir dir;
  expect_error<std::runtime_error>([&] { read_whole_file(dir.path()); },
                                   "cannot read " + dir.path().string());
}

TEST(ReadWholeFile, RefusesFilesAboveTheLimit) {
  TempDir dir;
  const fs::path path = dir / "huge.bin";
  write_fixture_file(path, {});
  // The limit is exact: one byte over is refused, and the message gives both the file size and the
  // limit.
  fs::resize_file(path, kMaxWholeFileSize + 1);  // sparse: costs no disk space
  expect_error<std::runtime_error>([&] { read_whole_file(path); },
                                   path.string() + ": file too large (" +
                                       std::to_string(kMaxWholeFileSize + 1) + " bytes, limit " +
                                       std::to_string(kMaxWholeFileSize) + ")");
}

TEST(WriteFileAtomically, WritesAndReplacesWholeWithoutLeftovers) {
  TempDir dir;
  const fs::path path = dir / "Main.abc";
  write_fixture_file(path, Bytes(100, 0x55));
  write_fixture_file(dir / "Main.abc.part", Bytes(200, 0x66));  // stale leftover of a crash
  const Bytes content = {1, 2, 3};
  // Afterwards the ".part" name must not exist, so the stale leftover is consumed rather than left
  // beside the new file.
  write_file_atomically(path, content.data(), content.size());
  EXPECT_EQ(slurp(path), content);
  EXPECT_FALSE(fs::exists(dir / "Main.abc.part"));

  // A null pointer with zero length is accepted and still creates an empty file.
  write_file_atomically(dir / "new.bin", nullptr, 0);
  EXPECT_TRUE(fs::exists(dir / "new.bin"));
  EXPECT_EQ(fs::file_size(dir / "new.bin"), 0u);
}

// Someone with write access to the cache directory plants links where the writer will write; the
// file they point to must stay untouched and the target must end up a regular file.
TEST(WriteFileAtomically, PlantedLinksNeverRedirectTheWrite) {
  struct Case {
    const char* name;
    const char* link;     // planted beside "Main.abc"
    bool outside_exists;  // whether the file it points to exists
  };
  const Case cases[] = {
      {"temporary file links to a file", "Main.abc.part", true},
      {"temporary file links to a new file", "Main.abc.part", false},
      {"target links to a file", "Main.abc", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directories(dir / "cache");
    const fs::path outside = dir / "outside.txt";
    const Bytes precious = {'k', 'e', 'e', 'p'};
    if (c.outside_exists) write_fixture_file(outside, precious);
    // Per case, the link sits either at the temporary name or at the target itself and points
    // outside the cache directory, possibly at a file that does not exist yet.
    fs::create_symlink(outside, dir / "cache" / c.link);

    const Bytes content = {1, 2, 3};
    write_file_atomically(dir / "cache" / "Main.abc", content.data(), content.size());

    // symlink_status inspects the entry itself, so this check fails if a link is left in place
    // even when reading through it gives the right bytes.
    EXPECT_EQ(fs::symlink_status(dir / "cache" / "Main.abc").type(), fs::file_type::regular);
    EXPECT_EQ(slurp(dir / "cache" / "Main.abc"), content);
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "cache" / "Main.abc.part")));
    if (c.outside_exists) {
      EXPECT_EQ(slurp(outside), precious);
    } else {
      EXPECT_FALSE(fs::exists(outside));
    }
  }
}

TEST(WriteFileAtomically, MissingDirectoryNamesTheTemporaryFile) {
  TempDir dir;
  const fs::path path = dir / "nowhere" / "Main.abc";
  const Bytes content = {1};
  // The error names the ".part" path, since that is the first file the writer creates. Nothing may
  // appear at the target.
  expect_error<std::runtime_error>([&] { write_file_atomically(path, content.data(), content.size()); },
                                   "cannot write " + path.string() + ".part");
  EXPECT_FALSE(fs::exists(path));
}

TEST(WriteFileAtomically, FailedRenameLeavesTheTargetAlone) {
  TempDir dir;
  const fs::path path = dir / "target";
  fs::create_directories(path / "child");  // a non-empty directory cannot be replaced by a file
  const Bytes content = {1, 2};
  // The failure surfaces as std::filesystem::filesystem_error, and the directory keeps its child.
  EXPECT_THROW(write_file_atomically(path, content.data(), content.size()), fs::filesystem_error);
  EXPECT_TRUE(fs::is_directory(path / "child"));
}

TEST(PathToString, KeepsThePathAsFormed) {
  // Both "." and ".." survive, and a path built with operator/ comes out with a forward slash.
  EXPECT_EQ(path_to_string(fs::path("a/./b/../c.lvl")), "a/./b/../c.lvl");
  EXPECT_EQ(path_to_string(fs::path("rel") / "x"), "rel/x");
}

}  // namespace
