/*
 * Checks how a stored DOS name becomes a path on a case-sensitive file system: map_dos_path
 * rewrites the text alone, find_case_insensitive matches a path against the directories on disk,
 * and resolve_stored_name joins both under a base directory.
 */
#include "platform/files/path_lookup.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace platform::files;

namespace {

TEST(MapDosPath, DropsDriveAndTurnsBackslashes) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"C:\\SYSEX\\X.SYX", "/SYSEX/X.SYX"},
      {"d:SONG.KOL", "SONG.KOL"},
      {"SUB\\A.SYX", "SUB/A.SYX"},
      {"plain.syx", "plain.syx"},
      {"/home/u/x.syx", "/home/u/x.syx"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(map_dos_path(c.in), c.out) << c.in;
}

class Lookup : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir + "/Sysex");
    std::ofstream(dir + "/Sysex/Piano.syx") << "x";
  }
  // Declared before dir, whose initialiser reads it.
  kolm_test::TempDir tmp{"kolm-lookup"};
  std::string dir = tmp.str();
};

TEST_F(Lookup, FindsEachComponentIgnoringCase) {
  EXPECT_EQ(find_case_insensitive(dir + "/Sysex/Piano.syx"), dir + "/Sysex/Piano.syx");
  EXPECT_EQ(find_case_insensitive(dir + "/SYSEX/PIANO.SYX"), dir + "/Sysex/Piano.syx");
  EXPECT_EQ(find_case_insensitive(dir + "/SYSEX/ORGAN.SYX"), std::nullopt);
  EXPECT_EQ(find_case_insensitive(""), std::nullopt);
}

TEST_F(Lookup, ResolvesStoredDosNameUnderBaseDirectory) {
  EXPECT_EQ(resolve_stored_name("SYSEX\\PIANO.SYX", dir), dir + "/Sysex/Piano.syx");
  // Nothing matches: the mapped name comes back for the caller's open to fail.
  EXPECT_EQ(resolve_stored_name("C:\\NONE\\X.SYX", dir), "/NONE/X.SYX");
  // An unmatched relative name still gets the base directory, unlike the rooted name above.
  EXPECT_EQ(resolve_stored_name("none.syx", dir), dir + "/none.syx");
}

TEST_F(Lookup, RelativeNamesResolveFromCurrentDirectory) {
  // The working directory belongs to the whole process, so it is put back; the check in between is
  // an EXPECT because a failing ASSERT would return before that.
  fs::path old = fs::current_path();
  fs::current_path(dir);
  EXPECT_EQ(find_case_insensitive("sysex/piano.SYX"), "Sysex/Piano.syx");
  fs::current_path(old);
}

}  // namespace
