#pragma once
// Where the prober's bytes come from: a file read through the platform layer, or bytes already
// in memory (the fuzz target). Used from one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/platform.h"

namespace orvena::facts {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t size() const = 0;
  // Up to `size` bytes from `offset`; fewer only at the end.
  virtual Result<size_t> read_at(void* out, size_t size, uint64_t offset) = 0;
};

class FileSource final : public ByteSource {
 public:
  static Result<std::unique_ptr<FileSource>> open(const std::string& path);
  uint64_t size() const override { return file_.size; }
  Result<size_t> read_at(void* out, size_t size, uint64_t offset) override;

 private:
  explicit FileSource(platform::OpenFile file) : file_(std::move(file)) {}
  platform::OpenFile file_;
};

// Does not copy: `bytes` must outlive the source.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  Result<size_t> read_at(void* out, size_t size, uint64_t offset) override;

 private:
  std::string_view bytes_;
};

}  // namespace orvena::facts
