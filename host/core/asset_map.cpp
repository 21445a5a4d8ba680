#include "core/asset_map.h"

#include <brotli/decode.h>

namespace dayloft {

const Asset* AssetMap::find(std::string_view key) const {
  for (const Asset& asset : entries_) {
    if (asset.key == key) return &asset;
  }
  return nullptr;
}

std::optional<std::string> decompress(const Asset& asset) {
  std::string out(asset.raw_size, '\0');
  std::size_t decoded = asset.raw_size;
  // A zero-length output buffer must still be a valid pointer for the decoder.
  static uint8_t empty_sink = 0;
  uint8_t* dest = out.empty() ? &empty_sink : reinterpret_cast<uint8_t*>(out.data());
  const BrotliDecoderResult result = BrotliDecoderDecompress(
      asset.compressed.size(), asset.compressed.data(), &decoded, dest);
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.raw_size) {
    return std::nullopt;
  }
  return out;
}

}  // namespace dayloft
