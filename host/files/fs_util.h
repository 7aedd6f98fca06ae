#pragma once
// Native path helpers shared by the file services; the file system itself is reached through
// host/platform. Paths are byte strings as the file system holds them; conversion to text
// happens only when a record is built.
#include <string>
#include <string_view>

namespace orvena::files::detail {

struct PathParts {
  std::string parent;  // empty when the path has no parent folder
  std::string name;    // empty when the path has no last component ("/", "", "a/..")
};
// Splits at the last separator, ignoring trailing slashes and "." components at the end.
PathParts split_path(std::string_view path);

std::string join(std::string_view dir, std::string_view name);

// Lower-cased (full case mapping) text after the last "." of a file name; empty when there is
// none or when the only "." is the first character (".mp4" has no extension).
std::string name_extension(std::string_view name);

// The file name without its last extension; a name whose only "." is its first character, and
// "..", are their own stem.
std::string file_stem(std::string_view name);

// Text from the page can hold U+0000, which no native path can: such a path names nothing.
bool has_nul(std::string_view s);

}  // namespace orvena::files::detail
