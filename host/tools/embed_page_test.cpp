/*
 * Checks what build_context makes of the default source: every embedded asset has a key starting
 * with "/" and decompresses to its recorded raw size, there is a page entry and a script whose CSP
 * hash is the single listed hash, and the default window icon matches the 16 px PNG decoded with
 * gdk-pixbuf.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/asset_map.h"
#include "core/context.h"
#include "tools/csp_hash.h"

namespace dayloft {
namespace {

// The policy names the embedded script by the hash this tool computes.
TEST(DefaultContext, EmbedsThePageWithTheScriptHash) {
  const HostContext context = build_context(default_context_source());
  ASSERT_NE(context.page.assets.find("/index.html"), nullptr);
  const Asset* script = nullptr;
  for (const Asset& asset : context.page.assets.entries()) {
    EXPECT_EQ(asset.key.front(), '/');
    // A failed decompress yields the nine-byte "<damaged>", so the size check fails instead of
    // dereferencing nothing.
    EXPECT_EQ(decompress(asset).value_or("<damaged>").size(), asset.raw_size) << asset.key;
    // With several scripts the last one found is kept, so the single-hash check below is what pins
    // one script.
    if (asset.key.ends_with(".js")) script = &asset;
  }
  ASSERT_NE(script, nullptr);
  ASSERT_EQ(context.page.script_hashes.size(), 1u);
  EXPECT_EQ(context.page.script_hashes[0], csp_sha256(*decompress(*script)));
}

// The embedded default icon is the 16 px icon file's pixels, unpremultiplied RGBA.
TEST(DefaultContext, DefaultIconIsThe16PxIconFile) {
  const HostContext context = build_context(default_context_source());
  EXPECT_EQ(context.default_window_icon.width, 16);
  EXPECT_EQ(context.default_window_icon.height, 16);
  g_autoptr(GError) error = nullptr;
  const std::string file = std::string(DAYLOFT_ICON_DIR) + "/icon_16x16.png";
  g_autoptr(GdkPixbuf) image = gdk_pixbuf_new_from_file(file.c_str(), &error);
  ASSERT_NE(image, nullptr) << error->message;
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(image));
  ASSERT_EQ(gdk_pixbuf_get_width(image), 16);
  const int stride = gdk_pixbuf_get_rowstride(image);
  const guint8* pixels = gdk_pixbuf_read_pixels(image);
  std::vector<unsigned char> expected;
  // Each row copies 64 bytes (16 pixels × 4 RGBA bytes) and skips any rowstride padding past them.
  for (int row = 0; row < 16; ++row) expected.insert(expected.end(), pixels + row * stride, pixels + row * stride + 64);
  EXPECT_EQ(std::vector<unsigned char>(context.default_window_icon.rgba.begin(), context.default_window_icon.rgba.end()),
            expected);
}

}  // namespace
}  // namespace dayloft
