/*
 * Exercises whole-file reads and atomic saves on real files, links, pipes and child processes, in
 * a temporary directory made for each test. The calls report 0 or an error number, so the tests
 * compare codes first and then look at what is left on disk. Contents are read back through slurp,
 * and entries() exposes a temporary file that a save forgot. The file-size limit, the signal
 * handler and the disk-error flag belong to the whole process, so the tests that change them
 * restore or clear them for those that follow.
 */
#include "platform/files/whole_file.h"

#include "platform/files/disk_error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::files::read_file;
using platform::files::write_file_atomic;

namespace {

class WholeFile : public ::testing::Test {
 protected:

  static std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }
  // Uses EXPECT because gtest's ASSERT macros return without a value and so need a void function.
  std::string slurp(const std::string& p) {
    std::vector<std::uint8_t> v;
    EXPECT_EQ(read_file(p, v), 0) << p;
    return {v.begin(), v.end()};
  }
  // Counts only what lies directly in dir: a subdirectory is one entry, whatever it holds.
  std::size_t entries() { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }

  kolm_test::TempDir tmp{"kolm-files"};
  std::string dir = tmp.str();
};

TEST_F(WholeFile, WritesNewFileAndReplacesOldOneLeavingNoTemporary) {
  std::string p = dir + "/song.kol";
  ASSERT_EQ(write_file_atomic(p, bytes("first")), 0);
  EXPECT_EQ(slurp(p), "first");
  ASSERT_EQ(write_file_atomic(p, bytes("second, longer")), 0);
  EXPECT_EQ(slurp(p), "second, longer");
  ASSERT_EQ(write_file_atomic(p, {}), 0);
  EXPECT_EQ(slurp(p), "");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(WholeFile, KeepsPermissionBitsOfReplacedFile) {
  std::string p = dir + "/a.mid";
  ASSERT_EQ(write_file_atomic(p, bytes("x")), 0);
  ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  ASSERT_EQ(write_file_atomic(p, bytes("y")), 0);
  struct stat st;
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  // The mask drops the file-type bits, which st_mode carries beside the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(WholeFile, ReplacesTargetOfSymbolicLinkAndKeepsLink) {
  fs::create_directory(dir + "/real");
  std::string target = dir + "/real/song.kol";
  std::string link = dir + "/link.kol";
  ASSERT_EQ(write_file_atomic(target, bytes("old")), 0);
  // The link text is relative, so it resolves from the link's own directory. A save that renamed
  // its new file onto the link path itself would turn the link into a regular file and leave the
  // target old.
  fs::create_symlink("real/song.kol", link);
  ASSERT_EQ(write_file_atomic(link, bytes("new")), 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(slurp(target), "new");
}

TEST_F(WholeFile, FailedWriteLeavesPreviousFileAndNoTemporary) {
  std::string p = dir + "/keep.kol";
  ASSERT_EQ(write_file_atomic(p, bytes("precious")), 0);
  // A directory in the way and a missing directory both fail cleanly.
  fs::create_directory(dir + "/sub.kol");
  EXPECT_EQ(write_file_atomic(dir + "/sub.kol", bytes("x")), EISDIR);
  EXPECT_EQ(write_file_atomic(dir + "/missing/x.kol", bytes("x")), ENOENT);
  EXPECT_EQ(slurp(p), "precious");
  // keep.kol and the directory sub.kol; a leftover from either failed save would make three.
  EXPECT_EQ(entries(), 2u);
}

TEST_F(WholeFile, WriteCutShortByFullDiskLeavesPreviousFile) {
  std::string p = dir + "/song.kol";
  ASSERT_EQ(write_file_atomic(p, bytes("precious")), 0);
  // A file-size limit makes write() fail the way a full disk does.
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, write() returns EFBIG instead.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit drops, so an unprivileged process can raise it again. Of the 5000 bytes at
  // most 1000 fit, so the save can fail with part of its data already written.
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after the limit is lifted, since a failed check returning
  // early would leave the limit on, and test output sent to a file would meet it too.
  int e = write_file_atomic(p, std::vector<std::uint8_t>(5000, 1));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(e, EFBIG);
  EXPECT_EQ(slurp(p), "precious");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(WholeFile, ReadRefusesDirectoriesMissingFilesAndOversizedFiles) {
  // Starts filled, so that the check for an empty vector below can catch stale bytes left by a
  // refused read.
  std::vector<std::uint8_t> v{1, 2, 3};
  EXPECT_EQ(read_file(dir, v), EISDIR);
  EXPECT_EQ(read_file(dir + "/none", v), ENOENT);
  ASSERT_EQ(write_file_atomic(dir + "/big", std::vector<std::uint8_t>(100, 7)), 0);
  // The limit is inclusive: 100 bytes are refused at 99 and read at 100.
  EXPECT_EQ(read_file(dir + "/big", v, 99), EFBIG);
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(read_file(dir + "/big", v, 100), 0);
  EXPECT_EQ(v.size(), 100u);
}

// A stream has no size to read into: it grows past one read's worth and
// still meets the limit exactly.
TEST_F(WholeFile, AStreamIsReadWholeUpToTheLimit) {
  const std::string pipe = dir + "/stream";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::size_t size = 200000;
  // 200000 bytes pass at a limit of 200000 and give EFBIG at 199999.
  for (std::size_t limit : {size, size - 1}) {
    // Opening a FIFO blocks until the other end is open too, so the writer has to be another
    // process.
    const pid_t writer = ::fork();
    if (writer == 0) {
      // If the reader gives up at the limit, the next write ends the child instead of returning an
      // error.
      std::signal(SIGPIPE, SIG_DFL);
      int fd = ::open(pipe.c_str(), O_WRONLY);
      std::vector<std::uint8_t> data(size);
      for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 7);
      for (std::size_t done = 0; fd >= 0 && done < size;) {
        // A pipe may take fewer bytes than offered, so the loop continues from what was accepted.
        ssize_t n = ::write(fd, data.data() + done, size - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      ::_exit(0);
    }
    ASSERT_GT(writer, 0);
    std::vector<std::uint8_t> v;
    int e = read_file(pipe, v, limit);
    ::kill(writer, SIGKILL);  // a writer the reader left stops here
    ::waitpid(writer, nullptr, 0);
    if (limit == size) {
      ASSERT_EQ(e, 0);
      ASSERT_EQ(v.size(), size);
      // The last byte is 199999 * 7 modulo 256, which is 185; a zero-filled or shifted tail would
      // most likely differ.
      EXPECT_EQ(v[size - 1], static_cast<std::uint8_t>((size - 1) * 7));
    } else {
      EXPECT_EQ(e, EFBIG);
      EXPECT_TRUE(v.empty());
    }
  }
}

// A leftover of a writer that died is removed by the next save of the same
// target; one whose writer lives, one of another target and a file of
// another form are left alone.
TEST_F(WholeFile, ASaveRemovesTheTemporaryFileADeadWriterLeft) {
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  int status = 0;
  // The child must be reaped first: until then it remains as a zombie and its process id still
  // exists.
  ASSERT_EQ(::waitpid(dead, &status, 0), dead);
  const std::string stale = dir + "/.song.kol." + std::to_string(dead) + "-00000000abcd.tmp";
  // The parent of the test process serves as a writer that is alive and is not this process.
  const std::string alive = dir + "/.song.kol." + std::to_string(::getppid()) + "-00000000abcd.tmp";
  const std::string other = dir + "/.other.kol." + std::to_string(dead) + "-00000000abcd.tmp";
  const std::string unlike = dir + "/.song.kol.notes.tmp";
  for (const std::string& p : {stale, alive, other, unlike}) ASSERT_EQ(write_file_atomic(p, bytes("x")), 0);
  ASSERT_EQ(write_file_atomic(dir + "/song.kol", bytes("song")), 0);
  EXPECT_FALSE(fs::exists(stale));
  for (const std::string& p : {alive, other, unlike}) EXPECT_TRUE(fs::exists(p)) << p;
  // The three files left alone plus song.kol.
  EXPECT_EQ(entries(), 4u) << "no temporary file of this save stays";
}

TEST_F(WholeFile, ARegularFileReadNeverWaitsOnAFifo) {
  using platform::files::NOT_A_REGULAR_FILE;
  using platform::files::read_regular_file;
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0600), 0);
  std::vector<std::uint8_t> v;
  // A plain blocking open for reading would hang here, as no process ever opens the pipe for
  // writing.
  EXPECT_EQ(read_regular_file(dir + "/pipe", v), NOT_A_REGULAR_FILE);
  EXPECT_STREQ(platform::files::file_error_text(NOT_A_REGULAR_FILE), "Not a regular file");
  // A directory keeps its own code rather than NOT_A_REGULAR_FILE.
  EXPECT_EQ(read_regular_file(dir, v), EISDIR);
  ASSERT_EQ(write_file_atomic(dir + "/plain", bytes("abc")), 0);
  EXPECT_EQ(read_regular_file(dir + "/plain", v), 0);
  EXPECT_EQ(v.size(), 3u);
}

// The disk-error flag is the device's: a missing file or a directory in the
// way is the caller's error and leaves it down; a failing medium raises it.
TEST_F(WholeFile, OnlyDeviceFailuresRaiseTheDiskErrorFlag) {
  using namespace platform::files;
  // The flag outlives the calls that raise it, so it is lowered first to keep earlier failures out
  // of this test.
  disk_error_clear();
  std::vector<std::uint8_t> v;
  EXPECT_EQ(read_file(dir + "/none", v), ENOENT);
  EXPECT_EQ(read_file(dir, v), EISDIR);
  EXPECT_EQ(write_file_atomic(dir + "/missing/x.kol", bytes("x")), ENOENT);
  EXPECT_FALSE(disk_error_test());

  struct Case {
    int error;
    bool raises;
  };
  // A full disk (ENOSPC) and a denied access count as the caller's errors, while a read-only file
  // system or an absent medium counts as the device's.
  for (Case c : {Case{EIO, true}, Case{EROFS, true}, Case{ENXIO, true}, Case{ENOMEDIUM, true},
                 Case{ENOENT, false}, Case{EACCES, false}, Case{ENOSPC, false}, Case{0, false}}) {
    disk_error_clear();
    // The error comes back unchanged whether or not it raises the flag, so a caller can pass its
    // result through this call.
    EXPECT_EQ(disk_error_from(c.error), c.error);
    EXPECT_EQ(disk_error_test(), c.raises) << c.error;
    EXPECT_EQ(disk_error_code(), c.raises ? c.error : 0) << c.error;
  }
  disk_error_clear();
}

}  // namespace
