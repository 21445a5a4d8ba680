#pragma once
// Turns a request of the web view into an answer from the embedded page. Pure:
// no WebKit, no I/O, so the same function serves the window and the loopback
// test server, and is tested on its own.
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/asset_map.h"

namespace dayloft {

struct Answer {
  int status = 200;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

Answer resolve(std::string_view url, const AssetMap& assets, std::string_view origin);

// Percent-decodes `text`; the resulting bytes are read as UTF-8 and every
// invalid sequence becomes U+FFFD. A '%' not followed by two hex digits is kept.
std::string percent_decode_lossy(std::string_view text);

// The content type for `bytes` served under `requested_path`: SVG by its
// extension, otherwise the type the bytes show (for known binary formats),
// otherwise the path's extension, with "text/html" for anything unknown.
std::string content_type_for(std::string_view requested_path, std::span<const unsigned char> bytes);

// The type that the leading bytes identify, or "" when they match no format.
std::string_view sniff_content_type(std::span<const unsigned char> bytes);

// The type named by the path's extension (case-insensitive), "text/html" if none.
std::string_view content_type_for_extension(std::string_view path);

}  // namespace dayloft
