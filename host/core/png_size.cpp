#include "core/png_size.h"

#include <algorithm>
#include <array>
#include <limits>

namespace dayloft {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::array<std::uint8_t, 4> kHeaderChunk = {'I', 'H', 'D', 'R'};
// Signature, then the first chunk: its length (4 bytes), its type, and its
// data starting with the width and the height (4 bytes each, big-endian).
constexpr std::size_t kTypeAt = 12;
constexpr std::size_t kWidthAt = 16;
constexpr std::size_t kHeaderEnd = 24;

std::uint32_t big_endian(std::span<const std::uint8_t> at) {
  return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | std::uint32_t{at[3]};
}

}  // namespace

std::optional<PixelSize> png_size(std::span<const std::uint8_t> file) {
  if (file.size() < kHeaderEnd) return std::nullopt;
  if (!std::ranges::equal(file.first(kSignature.size()), kSignature)) return std::nullopt;
  if (!std::ranges::equal(file.subspan(kTypeAt, kHeaderChunk.size()), kHeaderChunk)) return std::nullopt;
  const std::uint32_t width = big_endian(file.subspan(kWidthAt, 4));
  const std::uint32_t height = big_endian(file.subspan(kWidthAt + 4, 4));
  // The format allows up to 2^31 - 1; zero is not a valid size.
  constexpr std::uint32_t kLargest = std::numeric_limits<std::int32_t>::max();
  if (width == 0 || height == 0 || width > kLargest || height > kLargest) return std::nullopt;
  return PixelSize{static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace dayloft
