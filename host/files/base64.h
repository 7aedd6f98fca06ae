#pragma once
// Base64 of RFC 4648 section 4 (standard alphabet), strict: "=" padding present and canonical,
// no white space, no other characters. Any thread.
#include <string>
#include <string_view>

#include "common/result.h"

namespace orvena::files {

Result<std::string> decode_base64(std::string_view text);

}  // namespace orvena::files
