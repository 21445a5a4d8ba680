#pragma once
// The page's files as embedded in the executable: a fixed map from an absolute
// key ("/index.html") to Brotli-compressed bytes and the size they expand to.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dayloft {

struct Asset {
  std::string_view key;
  std::span<const unsigned char> compressed;
  std::size_t raw_size;
};

class AssetMap {
 public:
  constexpr AssetMap() = default;
  constexpr explicit AssetMap(std::span<const Asset> entries) : entries_(entries) {}

  // Exact, case-sensitive match; nullptr when the key is not embedded.
  const Asset* find(std::string_view key) const;
  std::span<const Asset> entries() const { return entries_; }

 private:
  std::span<const Asset> entries_;
};

// Expands one entry. Nothing is cached: every request pays for its own copy,
// which keeps the resident size of the host at the compressed size.
// Returns nullopt when the stored bytes are not a valid stream of that size.
std::optional<std::string> decompress(const Asset& asset);

struct EmbeddedPage {
  AssetMap assets;
  // Content-security-policy hashes of the page's scripts ('sha256-...').
  std::span<const std::string_view> script_hashes;
};

// Both defined by the source that the build generates from the page's output
// directory and the 16 px application icon.
const EmbeddedPage& embedded_page();
std::span<const unsigned char> embedded_default_icon_rgba();

}  // namespace dayloft
