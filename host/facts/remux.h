#pragma once
// A damaged file copied into a clean container without decoding: the streams a player can use
// are kept, packets the demuxer flags as corrupt, cannot read or cannot place in time are left
// out, and the timestamps are made to run forwards where the damage broke them. The result is a
// file whose structure the web engine's own demuxer can follow from start to end. Parses
// untrusted bytes: the program calls it only inside the helper process.
#include <cstdint>
#include <string>

#include "common/result.h"
#include "facts/byte_source.h"
#include "facts/protocol.h"
#include "platform/platform.h"

namespace orvena::facts {

// Writes the clean copy of `source` into the new, empty file `out` and answers its file name
// extension: "webm" when every kept stream is one WebM carries, "mkv" otherwise.
Result<std::string> remux_clean(ByteSource& source, const platform::Descriptor& out);

}  // namespace orvena::facts
