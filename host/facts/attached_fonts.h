#pragma once
// The fonts a media file carries as attachments (Matroska's attachment streams), written out as
// files for the subtitle renderer. Parses untrusted bytes (the container and the fonts): the
// program calls it only inside the helper process.
#include <cstdint>
#include <string>

#include "common/result.h"
#include "facts/byte_source.h"

namespace orvena::facts {

struct FontLimits {
  uint64_t per_font = 0;  // a larger attachment is skipped
  uint64_t total = 0;     // attachments past this sum are skipped
};

// Writes each font attachment of `source` whole (through platform::replace_file_contents) into
// the existing folder `folder`, named by its stream index and kind ("3.ttf"), and answers JSON
// text: {"fonts":[{"file":"3.ttf","type":"font/ttf","families":["Name",...]}],
// "skipped":[{"name":"a.ttf","reason":"..."}]}. An attachment that is not tagged as a font and
// does not begin like one is no font and left out silently; one that is tagged or named as a
// font but is damaged, unreadable or over a limit is listed under "skipped".
Result<std::string> extract_attached_fonts(ByteSource& source, const std::string& folder,
                                           const FontLimits& limits);

}  // namespace orvena::facts
