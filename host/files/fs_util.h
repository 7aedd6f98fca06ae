#pragma once
// Native path and file helpers shared by the file services. Paths are byte strings as the
// file system holds them; conversion to text happens only when a record is built.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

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

// The names in one folder, in the order the listing yields them ("." and ".." left out);
// nullopt when the folder cannot be opened. Entries after a read error are lost.
std::optional<std::vector<std::string>> list_folder(const std::string& dir);

// The whole content of a regular file. Errors carry the operating system's text.
Result<std::string> read_file(const std::string& path);

// Writes `bytes` to `path`, creating or truncating it.
Result<void> write_file(const std::string& path, std::string_view bytes);

// Puts a file holding `bytes` at `path`, replacing any file of that name, through a hidden
// temporary file beside it: a failed write leaves no truncated file behind.
Result<void> write_file_replacing(const std::string& path, std::string_view bytes);

}  // namespace orvena::files::detail
