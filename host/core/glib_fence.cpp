/*
 * Implements the three fence services with GLib: URI parsing, UTF-8 repair and SHA-256 hex
 * digests, each copied into a std::string before g_auto cleanup frees GLib's result.
 */
#include "core/glib_fence.h"

#include <glib.h>

namespace dayloft::fence {

ParsedUri parse_uri(std::string_view text) {
  const std::string address(text);
  g_autoptr(GError) error = nullptr;
  g_autoptr(GUri) uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, &error);
  // On failure g_uri_parse fills error, whose message becomes the reason while parts stays empty.
  if (uri == nullptr) return {std::nullopt, error->message};
  const char* host = g_uri_get_host(uri);
  return {UriParts{g_uri_get_scheme(uri), host ? host : "", g_uri_get_port(uri)}, {}};
}

std::string repair_utf8(std::string_view bytes) {
  g_autofree gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  return valid;
}

std::string sha256_hex(std::string_view bytes) {
  g_autofree gchar* digest =
      g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  return digest;
}

}  // namespace dayloft::fence
