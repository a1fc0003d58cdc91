/*
 * Checks that list_level_names returns, in byte order, the stems of the regular files named
 * exactly *.lvl directly in a directory, following symbolic links, and that it throws
 * filesystem_error for a missing directory.
 */
#include "files/level_list.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "writers/level_writer.h"

using namespace files;
using namespace writers;

namespace fs = std::filesystem;

namespace {

TEST(LevelList, ListsRegularLevelFilesSorted) {
  TempDir dir;
  for (const char* name : {"b.lvl", "a.lvl", "c.LVL", "notes.txt", ".lvl", "a.b.lvl", "Z.lvl", "lvl"}) {
    write_fixture_file(dir / name, {});
  }
  fs::create_directories(dir / "d.lvl");
  fs::create_directories(dir / "desktop");
  write_fixture_file(dir / "desktop" / "nested.lvl", {});
  fs::create_symlink("a.lvl", dir / "link.lvl");                // to a regular file: counts
  fs::create_symlink("missing", dir / "dangling.lvl");          // target missing: does not
  fs::create_directory_symlink("d.lvl", dir / "dir-link.lvl");  // to a directory: does not
  // Z comes before a because upper case sorts first by byte value. c.LVL, .lvl and lvl lack an
  // exact .lvl extension. d.lvl is a directory, and nested.lvl sits one level down, so none of
  // them are listed.
  EXPECT_EQ(list_level_names(dir.path()), (std::vector<std::string>{"Z", "a", "a.b", "b", "link"}));
}

TEST(LevelList, EmptyAndMissingDirectories) {
  TempDir dir;
  EXPECT_TRUE(list_level_names(dir.path()).empty());
  EXPECT_THROW(list_level_names(dir / "missing"), fs::filesystem_error);
}

}  // namespace
