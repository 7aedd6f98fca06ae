#pragma once
// Small-file I/O for the placement files. The write never leaves a partly written target:
// the bytes go to a uniquely named sibling, reach the disk, then replace the target in one step.
// POSIX for now; belongs behind host/platform once another module needs the same.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace orvena::window_state::detail {

// The whole file, or nullopt when it cannot be read. Any thread.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Writes `bytes` to a temporary file beside `target`, fsyncs it and replaces `target` with it.
// The temporary file is removed on failure. Any thread; concurrent calls for the same target
// each replace it whole (the last replacement wins).
Result<void> write_file_replacing(const std::filesystem::path& target, std::string_view bytes);

}  // namespace orvena::window_state::detail
