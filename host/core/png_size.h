#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace dayloft {

struct PixelSize {
  int width;
  int height;
  bool operator==(const PixelSize&) const = default;
};

// The pixel size a PNG file declares in its header, read without decoding the
// image; nothing when the bytes are not a PNG file or the header is cut short.
std::optional<PixelSize> png_size(std::span<const std::uint8_t> file);

}  // namespace dayloft
