/*
 * Tests png_size against hand-built headers and against the bundle's icon files. header() writes a
 * signature, a header chunk's length and type, the width and height big-endian, then a few more
 * header bytes. Each refusal case changes one of those fields.
 */
#include "core/png_size.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dayloft {
namespace {

std::vector<std::uint8_t> header(std::uint32_t width, std::uint32_t height, std::string type = "IHDR") {
  // Signature, the header chunk's length and type, width, height, depth, colour type...
  std::string bytes = "\x89PNG\r\n\x1a\n";
  // The explicit length keeps the embedded zero bytes, where a plain C string would stop. The type
  // parameter lets a case put another chunk type in that place.
  bytes += std::string("\0\0\0\x0d", 4) + type;
  for (std::uint32_t v : {width, height}) {
    for (int shift : {24, 16, 8, 0}) bytes += static_cast<char>(v >> shift);
  }
  bytes += std::string("\x08\x06\0\0\0", 5);
  return {bytes.begin(), bytes.end()};
}

TEST(PngSize, ReadsTheDeclaredSize) {
  EXPECT_EQ(png_size(header(16, 16)), (PixelSize{16, 16}));
  EXPECT_EQ(png_size(header(1024, 512)), (PixelSize{1024, 512}));
  // 70000 is 0x00011170, so a reader that kept only the low 16 bits would return 4464.
  EXPECT_EQ(png_size(header(70000, 3)), (PixelSize{70000, 3}));  // every byte of the width counts
}

TEST(PngSize, RefusesWhatIsNotAPngHeader) {
  std::vector<std::uint8_t> wrong_signature = header(16, 16);
  wrong_signature[1] = 'J';
  std::vector<std::uint8_t> cut_short = header(16, 16);
  // One byte short of the 24 that png_size needs to reach the end of the height.
  cut_short.resize(23);
  const std::vector<std::vector<std::uint8_t>> cases = {
      {}, wrong_signature, cut_short, header(16, 16, "IDAT"), header(0, 16), header(16, 0), header(0x80000000u, 16),
  };
  for (const auto& bytes : cases) EXPECT_EQ(png_size(bytes), std::nullopt) << "case of " << bytes.size() << " bytes";
}

TEST(PngSize, AgreesWithTheBundleIcons) {
  // The bundle's icon files, named after their size (the @2x files are twice it).
  const std::vector<std::pair<std::string, int>> icons = {
      {"icon_16x16.png", 16}, {"icon_16x16@2x.png", 32}, {"icon_128x128.png", 128}, {"icon_512x512@2x.png", 1024}};
  for (const auto& [name, size] : icons) {
    std::ifstream in(std::string(DAYLOFT_ICON_DIR) + "/" + name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(png_size(bytes), (PixelSize{size, size})) << name;
  }
}

}  // namespace
}  // namespace dayloft
