// libFuzzer target for the request resolver: any address the web view could
// hand to the scheme handler must give a well-formed answer and never crash,
// read out of bounds or hit undefined behaviour.
#include <brotli/encode.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_map.h"
#include "core/origin.h"
#include "core/resolver.h"

namespace {

// A small page with keys that exercise every fallback, compressed as the
// build compresses the real one (the real photograph would only slow the fuzzer).
class Page {
 public:
  Page() {
    add("/index.html", "<!doctype html><div id=root></div>");
    add("/assets/app.js", "export {}");
    add("/assets/app.css", "body{}");
    add("/docs.html", "<p>docs</p>");
    add("/guide/index.html", "<p>guide</p>");
    add("/images/a b.png", std::string("\x89PNG\r\n\x1a\n", 8) + "data");
    add("/logo.svg", "<svg/>");
  }
  dayloft::AssetMap map() const { return dayloft::AssetMap(assets_); }

 private:
  void add(std::string key, const std::string& raw) {
    std::string packed(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
    std::size_t size = packed.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                          reinterpret_cast<const uint8_t*>(raw.data()), &size, reinterpret_cast<uint8_t*>(packed.data()));
    packed.resize(size);
    keys_.push_back(std::move(key));
    blobs_.push_back(std::move(packed));
    assets_.push_back({keys_.back(), {reinterpret_cast<const unsigned char*>(blobs_.back().data()), blobs_.back().size()},
                       raw.size()});
  }
  std::deque<std::string> keys_, blobs_;
  std::vector<dayloft::Asset> assets_;
};

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Page page;
  static const dayloft::AssetMap assets = page.map();
  if (size == 0) return 0;
  // The first byte chooses between a raw address and a path on the page's
  // origin, so that most inputs reach the decoding and lookup steps.
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string url = (data[0] & 1) ? std::string(dayloft::kPageOrigin) + std::string(rest) : std::string(rest);

  const dayloft::Answer answer = dayloft::resolve(url, assets, dayloft::kPageOrigin);
  // Every address finds a file here, since "/index.html" is the last fallback.
  check(answer.status == 200);
  check(!answer.content_type.empty());
  bool cors = false;
  for (const auto& [name, value] : answer.headers) cors |= name == "Access-Control-Allow-Origin" && value == dayloft::kPageOrigin;
  check(cors);

  // Decoding alone: well-formed UTF-8 out of any bytes.
  const std::string decoded = dayloft::percent_decode_lossy(rest);
  check(decoded.size() <= rest.size() * 3);
  return 0;
}
