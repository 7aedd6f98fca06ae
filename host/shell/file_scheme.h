#pragma once
// How a local-file address (orvena-file://localhost/<percent-encoded absolute path in the
// page's path form>) is answered: the file opened for reading, its size and media type, or why
// not. Independent of the web engine, so the rules can be tried on real files.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvena::shell {

inline constexpr std::string_view kFileScheme = "orvena-file";

struct FileAnswer {
  int fd = -1;  // open for reading when >= 0; the caller owns and closes it
  int64_t size = -1;
  std::string mime_type;
  std::string error;  // why there is no file, when fd < 0
};

// Only regular files are served. The file is opened without blocking: a FIFO or a device
// named by an address must not stall the event loop that answers it.
FileAnswer open_file_address(std::string_view uri);

}  // namespace orvena::shell
