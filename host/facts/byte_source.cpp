/*
 * Reads bytes at explicit offsets, either through the platform layer or by copying from a view in
 * memory; neither source keeps a cursor.
 */
#include "facts/byte_source.h"

#include <cstring>

namespace orvena::facts {

Result<std::unique_ptr<FileSource>> FileSource::open(const std::string& path) {
  auto file = platform::open_regular_file(path);
  if (!file) return file.error();
  return std::unique_ptr<FileSource>(new FileSource(std::move(*file)));
}

Result<size_t> FileSource::read_at(void* out, size_t size, uint64_t offset) {
  return platform::read_at(file_.fd, out, size, offset);
}

Result<size_t> MemorySource::read_at(void* out, size_t size, uint64_t offset) {
  // Must come before the subtraction below, which is unsigned and would wrap around for an offset
  // past the end.
  if (offset >= bytes_.size()) return size_t{0};
  size_t n = std::min<uint64_t>(size, bytes_.size() - offset);
  std::memcpy(out, bytes_.data() + offset, n);
  return n;
}

}  // namespace orvena::facts
