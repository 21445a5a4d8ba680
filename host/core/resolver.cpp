/*
 * Serves the page's embedded assets for addresses on the page's origin. resolve drops the query
 * and fragment, percent-decodes the path, and tries several keys in the asset map, ending with the
 * index document. It then decompresses what it finds and types the body, by its leading bytes
 * first and otherwise by the asked-for extension. Failures come back as a 500 plain-text answer;
 * success and failure alike carry Access-Control-Allow-Origin for the origin.
 */
#include "core/resolver.h"

#include "core/ascii.h"
#include "core/glib_fence.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace dayloft {
namespace {

bool starts_with_bytes(std::span<const unsigned char> bytes, std::size_t offset, std::string_view magic) {
  // The length test comes first so that memcmp never reads past the buffer, even when offset lies
  // beyond its end.
  if (bytes.size() < offset + magic.size()) return false;
  return std::memcmp(bytes.data() + offset, magic.data(), magic.size()) == 0;
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return ascii::to_lower(c); });
  return out;
}

// The extension of the path's last segment, without the dot; "" if none.
std::string extension_of(std::string_view path) {
  // Only the last segment is searched, so "/v1.2/app" has no extension and "a.tar.gz" gives "gz".
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  return lower_ascii(name.substr(dot + 1));
}

Answer failure(std::string message, std::string_view origin) {
  Answer answer;
  answer.status = 500;
  answer.content_type = "text/plain";
  // Failures carry the same origin header as a successful answer.
  answer.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  answer.body = std::move(message);
  return answer;
}

}  // namespace

std::string percent_decode_lossy(std::string_view text) {
  // Escapes become raw bytes first; the result of fence::repair_utf8 on them is what resolve looks
  // up.
  return fence::repair_utf8(ascii::percent_decode_bytes(text));
}

// Checks run in order and the first match wins; "" means none matched. Each check needs the whole
// signature to fit, so a short buffer matches nothing.
std::string_view sniff_content_type(std::span<const unsigned char> b) {
  using namespace std::string_view_literals;
  if (starts_with_bytes(b, 0, "\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (starts_with_bytes(b, 0, "\xff\xd8\xff"sv)) return "image/jpeg";
  if (starts_with_bytes(b, 0, "GIF87a"sv) || starts_with_bytes(b, 0, "GIF89a"sv)) return "image/gif";
  // The same leading bytes open all three; the four bytes at offset 8 decide among them.
  if (starts_with_bytes(b, 0, "RIFF"sv) && starts_with_bytes(b, 8, "WEBP"sv)) return "image/webp";
  if (starts_with_bytes(b, 0, "RIFF"sv) && starts_with_bytes(b, 8, "WAVE"sv)) return "audio/wav";
  if (starts_with_bytes(b, 0, "RIFF"sv) && starts_with_bytes(b, 8, "AVI "sv)) return "video/x-msvideo";
  // Icon directory: reserved 0, type 1 (icon), at least one image.
  if (starts_with_bytes(b, 0, "\x00\x00\x01\x00"sv) && b.size() >= 6 && (b[4] | b[5]) != 0) {
    return "image/vnd.microsoft.icon";
  }
  // "BM" alone would match text; also require a known bitmap-info header size.
  if (starts_with_bytes(b, 0, "BM"sv) && b.size() >= 18) {
    // A little-endian 32-bit read of bytes 14 to 17. Only the top byte is cast to unsigned, so
    // shifting it by 24 cannot overflow a signed int.
    const unsigned header = b[14] | (b[15] << 8) | (b[16] << 16) | (static_cast<unsigned>(b[17]) << 24);
    if (header == 12 || header == 40 || header == 52 || header == 56 || header == 108 || header == 124) {
      return "image/bmp";
    }
  }
  if (starts_with_bytes(b, 0, "II*\x00"sv) || starts_with_bytes(b, 0, "MM\x00*"sv)) return "image/tiff";
  if (starts_with_bytes(b, 4, "ftypavif"sv) || starts_with_bytes(b, 4, "ftypavis"sv)) return "image/avif";
  // Only the listed brands count as MP4; any other ftyp file falls through to the later checks.
  if (starts_with_bytes(b, 4, "ftyp"sv) && b.size() >= 12) {
    static constexpr std::array<std::string_view, 6> mp4_brands = {"isom", "iso2", "mp41", "mp42", "avc1", "dash"};
    for (auto brand : mp4_brands) {
      if (starts_with_bytes(b, 8, brand)) return "video/mp4";
    }
  }
  if (starts_with_bytes(b, 0, "\x1a\x45\xdf\xa3"sv)) return "video/webm";
  if (starts_with_bytes(b, 0, "%PDF-"sv)) return "application/pdf";
  if (starts_with_bytes(b, 0, "wOFF"sv)) return "font/woff";
  if (starts_with_bytes(b, 0, "wOF2"sv)) return "font/woff2";
  if (starts_with_bytes(b, 0, "OTTO"sv)) return "font/otf";
  if (starts_with_bytes(b, 0, "\x00\x01\x00\x00\x00"sv)) return "font/ttf";
  if (starts_with_bytes(b, 0, "\x00" "asm"sv)) return "application/wasm";
  if (starts_with_bytes(b, 0, "PK\x03\x04"sv)) return "application/zip";
  if (starts_with_bytes(b, 0, "\x1f\x8b"sv)) return "application/gzip";
  if (starts_with_bytes(b, 0, "ID3"sv)) return "audio/mpeg";
  if (starts_with_bytes(b, 0, "OggS"sv)) return "audio/ogg";
  if (starts_with_bytes(b, 0, "fLaC"sv)) return "audio/flac";
  // An empty view makes content_type_for fall back to the extension.
  return {};
}

std::string_view content_type_for_extension(std::string_view path) {
  // Matched against the lowercased extension, so "STYLE.CSS" gives text/css.
  const std::string ext = extension_of(path);
  struct Entry { std::string_view ext, type; };
  static constexpr std::array<Entry, 16> table = {{
      {"css", "text/css"}, {"less", "text/css"}, {"sass", "text/css"}, {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"}, {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"bin", "application/octet-stream"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
  }};
  for (const Entry& entry : table) {
    if (entry.ext == ext) return entry.type;
  }
  // An unknown or missing extension, as in "/day", is served as text/html.
  return "text/html";
}

std::string content_type_for(std::string_view requested_path, std::span<const unsigned char> bytes) {
  // Decided before sniffing because sniff_content_type has no check for SVG.
  if (extension_of(requested_path) == "svg") return "image/svg+xml";
  // Otherwise the bytes win over the name: PNG bytes saved as "photo.jpg" go out as image/png.
  if (auto sniffed = sniff_content_type(bytes); !sniffed.empty()) return std::string(sniffed);
  return std::string(content_type_for_extension(requested_path));
}

Answer resolve(std::string_view url, const AssetMap& assets, std::string_view origin) {
  // 1. Query and fragment never take part in the lookup.
  std::string_view text = url.substr(0, std::min(url.find_first_of("?#"), url.size()));
  // 2. Only addresses on our origin name a path; anything else gets the document.
  std::string_view raw_path = text.starts_with(origin) ? text.substr(origin.size()) : std::string_view{};
  // 3. One trailing slash goes, so "/assets/" looks up "/assets".
  if (raw_path.ends_with('/')) raw_path.remove_suffix(1);
  // 4. Keys hold plain characters ("Mountains at Golden Hour.jpg").
  std::string path = percent_decode_lossy(raw_path);
  // 5.
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    // The candidates add their own slash, so without this "/a.png" would be looked up as
    // "//a.png".
    path.erase(0, 1);
  }
  // 6. The document is the last resort, so every address on the origin answers.
  const std::string candidates[] = {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
  const Asset* found = nullptr;
  for (const std::string& key : candidates) {
    if ((found = assets.find(key)) != nullptr) break;
  }
  // Reached only when the map lacks even "/index.html".
  if (found == nullptr) {
    return failure("asset not found: " + path, origin);
  }
  // 7.
  std::optional<std::string> body = decompress(*found);
  // An empty result from decompress is reported with the key that matched, not the path that was
  // asked for.
  if (!body) {
    return failure("embedded asset is damaged: " + std::string(found->key), origin);
  }
  // 8. Typed by the path that was asked for, not by the key that answered.
  Answer answer;
  answer.status = 200;
  // path is the decoded request without its leading slash. So "/day", answered by "/day.html" and
  // sniffed as nothing, is typed text/html through the no-extension default.
  answer.content_type = content_type_for(
      path, std::span(reinterpret_cast<const unsigned char*>(body->data()), body->size()));
  answer.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  answer.body = std::move(*body);
  return answer;
}

}  // namespace dayloft
