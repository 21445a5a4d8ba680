#pragma once
// The few services core/ takes from GLib, behind plain C++ types: this header
// and glib_fence.cpp are the only places in core/ that know GLib, so a port to
// another platform replaces that one file.
#include <optional>
#include <string>
#include <string_view>

namespace dayloft::fence {

// The parts of an absolute address that core/ reads.
struct UriParts {
  std::string scheme;
  std::string host;  // "" when the address has none
  int port = -1;     // -1 when the address names none
};
struct ParsedUri {
  std::optional<UriParts> parts;
  std::string error;  // why it does not parse, when `parts` is empty
};
ParsedUri parse_uri(std::string_view text);

// `bytes` read as UTF-8, with every invalid sequence replaced by U+FFFD.
std::string repair_utf8(std::string_view bytes);

// The SHA-256 digest of `bytes`, as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace dayloft::fence
