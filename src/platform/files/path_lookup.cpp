/*
 * Turns a name taken from a stored file into a path that can be opened. resolve_stored_name maps
 * the DOS form, puts the base directory in front and passes the result to find_case_insensitive,
 * which rebuilds the path from left to right and lists a directory only where the exact name is
 * missing. Nothing is cached, so each call looks at the disk afresh.
 */
#include "platform/files/path_lookup.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace platform::files {
namespace {

// lstat does not follow a final link, so a dangling symbolic link counts as existing.
bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool equal_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The entry of dir whose name equals want ignoring case, first in byte order.
std::optional<std::string> match_in(const std::string& dir, std::string_view want) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    // readdir returns names in no fixed order; keeping the smallest gives the same answer each
    // time, "A.SYX" before "a.syx".
    if (equal_folded(name, want) && (!best || name < *best)) best = std::string(name);
  }
  ::closedir(d);
  return best;
}

}  // namespace

std::string map_dos_path(std::string_view stored) {
  std::string out(stored);
  if (out.size() >= 2 && out[1] == ':' && std::isalpha(static_cast<unsigned char>(out[0])))
    out.erase(0, 2);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::optional<std::string> find_case_insensitive(const std::string& path) {
  if (path.empty()) return std::nullopt;
  if (exists(path)) return path;

  std::vector<std::string> parts;
  std::size_t pos = 0;
  // Empty components are dropped: "a//b/" gives "a" and "b".
  while (pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    if (slash > pos) parts.emplace_back(path.substr(pos, slash - pos));
    pos = slash + 1;
  }
  std::string found = path[0] == '/' ? "/" : "";
  // The choice made for one component is final: a later mismatch ends the search without trying
  // another spelling of an earlier directory.
  for (const std::string& part : parts) {
    std::string dir = found.empty() ? "." : found;
    std::string exact = found.empty() ? part : (found == "/" ? "/" + part : found + "/" + part);
    if (!exists(exact)) {
      if (part == "." || part == "..") return std::nullopt;
      std::optional<std::string> m = match_in(dir, part);
      if (!m) return std::nullopt;
      exact = found.empty() ? *m : (found == "/" ? "/" + *m : found + "/" + *m);
    }
    found = exact;
  }
  return found.empty() ? std::nullopt : std::optional<std::string>(found);
}

std::string resolve_stored_name(std::string_view stored, const std::string& base_dir) {
  std::string mapped = map_dos_path(stored);
  // A drive prefix without a slash leaves a relative name: "C:X.SYX" becomes "X.SYX" and goes
  // under base_dir.
  if (!mapped.empty() && mapped[0] != '/' && !base_dir.empty())
    mapped = base_dir + (base_dir.back() == '/' ? "" : "/") + mapped;
  if (std::optional<std::string> found = find_case_insensitive(mapped)) return *found;
  return mapped;
}

}  // namespace platform::files
