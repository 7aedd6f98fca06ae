/*
 * Takes paths apart and puts them together purely as text, without asking the file system, so
 * links and ".." stay unresolved.
 */
#include "files/fs_util.h"

#include "common/text.h"

namespace orvena::files::detail {

// "/a/b/./" loses its slash, then "/.", and splits into parent "/a" and name "b". A bare
// "clip.mp4" gets an empty parent.
PathParts split_path(std::string_view path) {
  // Trailing slashes and "." components do not name anything themselves.
  for (;;) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path == ".") return {};
    if (path.size() >= 2 && path.substr(path.size() - 2) == "/.") {
      path.remove_suffix(2);
      // "/." has just lost both its characters, yet it means the root, not an empty path.
      if (path.empty()) path = "/";
      continue;
    }
    break;
  }
  if (path.empty() || path == "/") return {};
  size_t slash = path.rfind('/');
  PathParts out;
  if (slash == std::string_view::npos) {
    out.name = std::string(path);
  } else {
    out.name = std::string(path.substr(slash + 1));
    std::string_view parent = path.substr(0, slash);
    while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
    // For "/a" nothing is left before the slash, and that nothing is the root folder.
    out.parent = parent.empty() ? "/" : std::string(parent);
  }
  // Only the file system knows what ".." names, so "a/.." keeps parent "a" without a name.
  if (out.name == "..") out.name.clear();
  return out;
}

std::string join(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

std::string name_extension(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return text::to_lower_full(name.substr(dot + 1));
}

std::string file_stem(std::string_view name) {
  if (name == "..") return std::string(name);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(name);
  return std::string(name.substr(0, dot));
}

bool has_nul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

}  // namespace orvena::files::detail
