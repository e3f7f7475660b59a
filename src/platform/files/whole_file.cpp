#include "platform/files/whole_file.h"

#include "platform/files/disk_error.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <string_view>

namespace platform::files {
namespace {

// Closes a descriptor on every path out of a function.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // Gives up ownership, so the destructor will not close the descriptor a second time.
  int release() {
    int r = fd;
    fd = -1;
    return r;
  }
};

// Follows a chain of symbolic links to the file that a write must replace.
// A dangling link resolves to the path it names, so the save creates it.
int resolve_links(const std::string& path, std::string& target) {
  target = path;
  // The bound ends link cycles: a -> b -> a runs out of rounds and yields ELOOP.
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    char buf[PATH_MAX];
    ssize_t n = ::readlink(target.c_str(), buf, sizeof buf);
    if (n < 0) return errno;
    // readlink cuts a long result without an error, so a completely filled buffer may hold only
    // part of the path.
    if (static_cast<std::size_t>(n) >= sizeof buf) return ENAMETOOLONG;
    std::string link(buf, static_cast<std::size_t>(n));
    if (link.empty()) return ENOENT;
    if (link[0] == '/') {
      target = link;
    } else {
      std::size_t slash = target.rfind('/');
      // A relative link counts from the directory holding it: "/a/b" pointing to "c" gives "/a/c".
      target = slash == std::string::npos ? link : target.substr(0, slash + 1) + link;
    }
  }
  return ELOOP;
}

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Without this a write that takes nothing would loop forever.
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

// Temporary files are named ".BASE.PID-RANDOM.tmp" beside their target: the
// random part and O_EXCL keep two writers from sharing one, and the PID of
// the writer lets a later save of the same target know a leftover of a
// writer that died (SIGKILL, a power loss) and remove it. A file whose
// writer still runs, or whose name is not of that form, is left alone.
std::string temporary_prefix(const std::string& dir, const std::string& base) {
  return (dir == "/" ? "/" : dir + "/") + "." + base + ".";
}

// The PID in a leftover's name after the prefix ("1234-0a1b2c3d4e5f.tmp"), 0 when it is none of ours.
pid_t leftover_pid(std::string_view rest) {
  constexpr std::string_view SUFFIX = ".tmp";
  if (rest.size() <= SUFFIX.size() || rest.substr(rest.size() - SUFFIX.size()) != SUFFIX) return 0;
  rest.remove_suffix(SUFFIX.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
  long long pid = 0;
  for (char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9' || pid > 1'000'000'000) return 0;
    pid = pid * 10 + (c - '0');
  }
  for (char c : rest.substr(dash + 1))
    if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
  return static_cast<pid_t>(pid);
}

void remove_stale_temporaries(const std::string& dir, const std::string& base) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const std::string want = "." + base + ".";
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (name.size() <= want.size() || name.substr(0, want.size()) != want) continue;
    const pid_t pid = leftover_pid(name.substr(want.size()));
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // its writer may still be at work
    const std::string path = (dir == "/" ? "/" : dir + "/") + std::string(name);
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(d);
}

int create_temporary(const std::string& target, std::string& name, Fd& fd) {
  std::random_device rd;
  std::mt19937_64 rng((static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^
                      static_cast<std::uint64_t>(::getpid()));
  std::string dir = directory_of(target);
  std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
  remove_stale_temporaries(dir, base);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "%ld-%012llx.tmp", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFFFull));
    name = temporary_prefix(dir, base) + suffix;
    fd.fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd.fd >= 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int read_whole(const std::string& path, std::vector<std::uint8_t>& out, std::size_t limit, bool regular_only) {
  out.clear();
  Fd fd;
  fd.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0));
  if (fd.fd < 0) return errno;
  struct stat st;
  if (::fstat(fd.fd, &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (regular_only && !S_ISREG(st.st_mode)) return NOT_A_REGULAR_FILE;
  if (regular_only) {
    // Reads of a regular file never wait; the flag only kept the open from it.
    const int flags = ::fcntl(fd.fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd.fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  // The bytes are read straight into their place, which a regular file's
  // size lets us make at once (one byte more, to see its end); a file that
  // grows meanwhile, or a stream, gets 64 KB more each time.
  std::size_t chunk = 65536;
  if (S_ISREG(st.st_mode)) {
    if (static_cast<std::uint64_t>(st.st_size) > limit) return EFBIG;
    chunk = static_cast<std::size_t>(st.st_size) + 1;
  }
  std::size_t used = 0;
  for (;;) {
    if (used == out.size()) {
      if (used > limit) {
        out.clear();
        return EFBIG;
      }
      std::size_t room = limit - used;  // a byte past the limit shows it is passed
      out.resize(used + (room < chunk ? room + 1 : chunk));
      chunk = 65536;
    }
    ssize_t n = ::read(fd.fd, out.data() + used, out.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      out.clear();
      return e;
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  if (used > limit) {
    out.clear();
    return EFBIG;
  }
  out.resize(used);
  return 0;
}

int write_replacing(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (path.empty()) return ENOENT;
  std::string target;
  if (int e = resolve_links(path, target)) return e;

  struct stat old;
  bool existed = ::stat(target.c_str(), &old) == 0;
  // Renaming over a device node or pipe would put a regular file in its place, so only regular
  // files are replaced.
  if (existed && !S_ISREG(old.st_mode)) return S_ISDIR(old.st_mode) ? EISDIR : EINVAL;

  std::string temp;
  Fd fd;
  if (int e = create_temporary(target, temp, fd)) return e;

  int e = 0;
  if (existed) {
    // The owner can only be kept by a privileged writer; the mode always.
    if (::fchown(fd.fd, old.st_uid, old.st_gid) != 0) { /* not ours to keep */ }
    // Comes after fchown, because changing the owner can clear the set-user-ID and set-group-ID
    // bits that 07777 carries over.
    if (::fchmod(fd.fd, old.st_mode & 07777) != 0) e = errno;
  }
  if (!e) e = write_all(fd.fd, bytes.data(), bytes.size());
  if (!e && ::fsync(fd.fd) != 0) e = errno;
  int raw = fd.release();
  // Closed by hand because close can still report a delayed write error, which must stop the
  // rename. An earlier error is kept.
  if (::close(raw) != 0 && !e) e = errno;
  if (!e && ::rename(temp.c_str(), target.c_str()) != 0) e = errno;
  if (e) {
    ::unlink(temp.c_str());
    return e;
  }
  // The rename itself is durable only once the directory is synced.
  Fd dir;
  dir.fd = ::open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The result is not checked: the new content is already in place under its name.
  if (dir.fd >= 0) ::fsync(dir.fd);
  return 0;
}

}  // namespace

int read_file(const std::string& path, std::vector<std::uint8_t>& out, std::size_t limit) {
  return disk_error_from(read_whole(path, out, limit, false));
}

int read_regular_file(const std::string& path, std::vector<std::uint8_t>& out, std::size_t limit) {
  return disk_error_from(read_whole(path, out, limit, true));
}

const char* file_error_text(int error_number) {
  return error_number == NOT_A_REGULAR_FILE ? "Not a regular file" : std::strerror(error_number);
}

int write_file_atomic(const std::string& path, std::span<const std::uint8_t> bytes) {
  return disk_error_from(write_replacing(path, bytes));
}

}  // namespace platform::files
