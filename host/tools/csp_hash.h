#pragma once
#include <glib.h>

#include <string>
#include <string_view>

namespace dayloft {

// 'sha256-<base64 of the digest>': how a content security policy names a script.
inline std::string csp_sha256(std::string_view bytes) {
  g_autoptr(GChecksum) checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_autofree gchar* encoded = g_base64_encode(digest, length);
  return std::string("'sha256-") + encoded + "'";
}

}  // namespace dayloft
