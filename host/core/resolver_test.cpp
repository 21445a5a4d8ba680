/*
 * Tests resolve and its helpers against a small page that is compressed in memory. Fixture
 * compresses each text with Brotli and records it as an Asset: its key, the compressed bytes and
 * the size the bytes should expand to. The key and the bytes live in the fixture's own deques, and
 * the Asset points into them. The parameterised address cases send each URL through resolve and
 * check the status, the body, the content type and that the origin allowance is the only header.
 * Further suites cover failed answers, repeated decompression, percent-decoding, signature
 * sniffing, the extension table and how the content type is chosen.
 */
#include "core/resolver.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace dayloft {
namespace {

using namespace std::string_literals;

// Every test passes this origin to resolve and expects it back as the Access-Control-Allow-Origin
// value. A URL under any other origin, including one that differs only in case, is answered with
// the document typed text/html.
constexpr std::string_view kOrigin = "dayloft://localhost";

// A small page, compressed as the build compresses the real one.
class Fixture {
 public:
  // On input `size` is the buffer's capacity, taken from BrotliEncoderMaxCompressedSize plus some
  // slack; on output it is the compressed length, which the resize then keeps. The Asset records
  // raw.size() as the size that decompression must reproduce.
  void add(std::string key, std::string raw) {
    std::string packed(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
    std::size_t size = packed.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                          reinterpret_cast<const uint8_t*>(raw.data()), &size,
                          reinterpret_cast<uint8_t*>(packed.data()));
    packed.resize(size);
    // The key and the bytes are stored before the Asset is built, so the Asset points at deque
    // elements. Growing a deque at its end keeps earlier elements where they are, which a vector
    // would not.
    keys_.push_back(std::move(key));
    blobs_.push_back(std::move(packed));
    assets_.push_back({keys_.back(), std::span(reinterpret_cast<const unsigned char*>(blobs_.back().data()),
                                               blobs_.back().size()), raw.size()});
  }
  // Stored bytes that do not expand to the size recorded beside them.
  void add_damaged(std::string key) {
    // The recorded size is 99, which this text cannot expand to, so decompression fails;
    // DamagedEntryIsA500NotGarbage relies on this.
    keys_.push_back(std::move(key));
    blobs_.push_back("not brotli at all");
    assets_.push_back({keys_.back(), std::span(reinterpret_cast<const unsigned char*>(blobs_.back().data()),
                                               blobs_.back().size()), 99});
  }
  // The map's entries point into keys_ and blobs_, so the fixture has to stay alive while the map
  // is in use.
  AssetMap map() const { return AssetMap(assets_); }

 private:
  std::deque<std::string> keys_, blobs_;  // deque: stable addresses for the views
  std::vector<Asset> assets_;
};

const std::string kHtml = "<!DOCTYPE html><html lang=\"en\"><div id=\"root\"></div></html>";
const std::string kScript = "import './x.js'; console.log('planner');";
const std::string kStyle = "body { color: white; }";
// The `s` suffix makes a std::string that keeps the embedded zero bytes. A plain literal would end
// at the first of them; the same applies to kJpeg and kIco.
const std::string kPng = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s;
const std::string kJpeg = "\xff\xd8\xff\xe0\0\x10JFIF"s;
const std::string kIco = "\0\0\1\0\3\0\x30\x30"s;
const std::string kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
const std::string kAbout = "<p>about</p>";
const std::string kDocs = "<p>docs</p>";
const std::string kCafe = "menu";

// Each key is a decoded path with a leading slash. The café key is held as UTF-8 bytes and is
// reached through its percent-encoded form.
Fixture page_fixture() {
  Fixture f;
  f.add("/index.html", kHtml);
  f.add("/assets/index-7oQrIPav.css", kStyle);
  f.add("/assets/index-BnJteb62.js", kScript);
  f.add("/og-image.png", kPng);
  f.add("/favicon.ico", kIco);
  f.add("/placeholder.svg", kSvg);
  f.add("/images/Mountains at Golden Hour.jpg", kJpeg);
  f.add("/about.html", kAbout);
  f.add("/docs/index.html", kDocs);
  f.add("/caf\xc3\xa9.txt", kCafe);
  f.add("/photo.txt", kJpeg);  // bytes say JPEG, the name says text
  return f;
}

// `body` points at one of the shared constants, so a case compares against the exact expected
// text. `type` is the expected content type.
struct Case {
  const char* name;
  std::string url;
  const std::string* body;
  const char* type;
};

class ResolveTest : public ::testing::TestWithParam<Case> {};

// The fixture is rebuilt for each case, so the cases share no state.
TEST_P(ResolveTest, AnswersFromTheAssetMap) {
  const Fixture fixture = page_fixture();
  const Case& c = GetParam();
  const Answer answer = resolve(c.url, fixture.map(), kOrigin);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, *c.body);
  EXPECT_EQ(answer.content_type, c.type);
  ASSERT_EQ(answer.headers.size(), 1u) << "no header beyond the origin allowance";
  EXPECT_EQ(answer.headers[0].first, "Access-Control-Allow-Origin");
  EXPECT_EQ(answer.headers[0].second, kOrigin);
}

// The name function turns Case::name into each instance's test name. The cases show these rules: a
// query and a fragment are cut off, and a '#' starts the fragment even when a '?' follows it. A
// miss without an extension gets the document. A key that is missing, or matches only when case is
// ignored, still gets the document as its body but is typed by the extension that was asked for,
// as in gone.js.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ResolveTest,
    ::testing::Values(
        Case{"OriginRoot", "dayloft://localhost/", &kHtml, "text/html"},
        Case{"BareOrigin", "dayloft://localhost", &kHtml, "text/html"},
        Case{"DocumentByName", "dayloft://localhost/index.html", &kHtml, "text/html"},
        Case{"DocumentWithTrailingSlash", "dayloft://localhost/index.html/", &kHtml, "text/html"},
        Case{"ScriptWithQueryAndFragment", "dayloft://localhost/assets/index-BnJteb62.js?v=3#top", &kScript,
             "text/javascript"},
        Case{"FragmentBeforeQuery", "dayloft://localhost/assets/index-BnJteb62.js#a?b", &kScript,
             "text/javascript"},
        Case{"Stylesheet", "dayloft://localhost/assets/index-7oQrIPav.css", &kStyle, "text/css"},
        Case{"RouteWithoutExtension", "dayloft://localhost/planner/today", &kHtml, "text/html"},
        Case{"AssetsFolderWithSlash", "dayloft://localhost/assets/", &kHtml, "text/html"},
        Case{"PercentEncodedSpaces", "dayloft://localhost/images/Mountains%20at%20Golden%20Hour.jpg", &kJpeg,
             "image/jpeg"},
        Case{"PercentEncodedUtf8", "dayloft://localhost/caf%C3%A9.txt", &kCafe, "text/plain"},
        Case{"PngBySignature", "dayloft://localhost/og-image.png", &kPng, "image/png"},
        Case{"IconBySignature", "dayloft://localhost/favicon.ico", &kIco, "image/vnd.microsoft.icon"},
        Case{"SvgByExtension", "dayloft://localhost/placeholder.svg", &kSvg, "image/svg+xml"},
        Case{"BytesWinOverExtension", "dayloft://localhost/photo.txt", &kJpeg, "image/jpeg"},
        Case{"HtmlFallback", "dayloft://localhost/about", &kAbout, "text/html"},
        Case{"FolderIndexFallback", "dayloft://localhost/docs", &kDocs, "text/html"},
        Case{"FolderIndexFallbackWithSlash", "dayloft://localhost/docs/", &kDocs, "text/html"},
        // The document answers, typed by the name that was asked for.
        Case{"MissingScriptGetsDocumentTypedAsScript", "dayloft://localhost/assets/gone.js", &kHtml,
             "text/javascript"},
        Case{"OtherOriginGetsDocument", "https://example.org/assets/index-BnJteb62.js", &kHtml, "text/html"},
        Case{"OriginIsCaseSensitive", "DAYLOFT://LOCALHOST/assets/index-BnJteb62.js", &kHtml, "text/html"},
        Case{"KeysAreCaseSensitive", "dayloft://localhost/ASSETS/index-BnJteb62.js", &kHtml, "text/javascript"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// With no /index.html to fall back on, a miss is a 500 with a plain-text body that names the
// requested path. The origin header is still sent.
TEST(ResolveFailure, NoDocumentAndNoMatchIsA500WithPlainText) {
  Fixture fixture;
  fixture.add("/assets/app.js", kScript);
  const Answer answer = resolve("dayloft://localhost/nowhere", fixture.map(), kOrigin);
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.content_type, "text/plain");
  EXPECT_NE(answer.body.find("nowhere"), std::string::npos) << answer.body;
  ASSERT_EQ(answer.headers.size(), 1u);
  EXPECT_EQ(answer.headers[0].second, kOrigin);
}

// An entry that fails to expand gives a 500 with plain text and never the stored bytes.
TEST(ResolveFailure, DamagedEntryIsA500NotGarbage) {
  Fixture fixture;
  fixture.add_damaged("/index.html");
  const Answer answer = resolve("dayloft://localhost/", fixture.map(), kOrigin);
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.content_type, "text/plain");
  EXPECT_EQ(answer.headers.at(0).first, "Access-Control-Allow-Origin");
}

// Calling decompress twice on the same asset checks that expanding leaves the stored bytes
// unchanged and gives the full text each time.
TEST(Decompress, EveryRequestExpandsTheStoredBytesAgain) {
  const Fixture fixture = page_fixture();
  const Asset* asset = fixture.map().find("/index.html");
  ASSERT_NE(asset, nullptr);
  EXPECT_LT(asset->compressed.size(), 200u);
  EXPECT_EQ(decompress(*asset), kHtml);
  EXPECT_EQ(decompress(*asset), kHtml);
}

struct DecodeCase {
  std::string in, out;
};

class PercentDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PercentDecodeTest, DecodesAsUtf8WithReplacement) {
  EXPECT_EQ(percent_decode_lossy(GetParam().in), GetParam().out);
}

// Lowercase hex is accepted. Invalid UTF-8 becomes EF BF BD, the encoding of U+FFFD, whether it
// came from an escape or was already raw in the input (raw\xc3). In "%%41" the first '%' has no
// hex pair, so it is kept, and the following %41 decodes to 'A'.
INSTANTIATE_TEST_SUITE_P(
    Texts, PercentDecodeTest,
    ::testing::Values(DecodeCase{"/plain/path.js", "/plain/path.js"},
                      DecodeCase{"a%20b%20c", "a b c"},
                      DecodeCase{"%2Fslash%2f", "/slash/"},
                      DecodeCase{"caf%C3%A9", "caf\xc3\xa9"},
                      DecodeCase{"%E2%9C%93", "\xe2\x9c\x93"},
                      DecodeCase{"bad%FFbyte", "bad\xef\xbf\xbd" "byte"},
                      DecodeCase{"lone%C3", "lone\xef\xbf\xbd"},
                      DecodeCase{"raw\xc3(", "raw\xef\xbf\xbd("},
                      DecodeCase{"100%", "100%"},
                      DecodeCase{"%4", "%4"},
                      DecodeCase{"%zz%4g", "%zz%4g"},
                      DecodeCase{"%%41", "%A"},
                      DecodeCase{"", ""}));

struct SniffCase {
  std::string bytes;
  const char* type;
};

class SniffTest : public ::testing::TestWithParam<SniffCase> {};

TEST_P(SniffTest, RecognisesKnownSignatures) {
  const std::string& b = GetParam().bytes;
  EXPECT_EQ(sniff_content_type(std::span(reinterpret_cast<const unsigned char*>(b.data()), b.size())),
            GetParam().type);
}

// The text cases check that a known opening alone is not enough: prose beginning "BM", HTML and
// SVG all stay unrecognised. The last case starts like kIco but differs from its fifth byte on and
// matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Signatures, SniffTest,
    ::testing::Values(SniffCase{kPng, "image/png"}, SniffCase{kJpeg, "image/jpeg"},
                      SniffCase{"GIF89a\1\0"s, "image/gif"}, SniffCase{"GIF87a\1\0"s, "image/gif"},
                      SniffCase{"RIFF\0\0\0\0WEBPVP8 "s, "image/webp"},
                      SniffCase{kIco, "image/vnd.microsoft.icon"},
                      SniffCase{"BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0"s, "image/bmp"},
                      SniffCase{"%PDF-1.7"s, "application/pdf"}, SniffCase{"wOF2\0\1"s, "font/woff2"},
                      SniffCase{"\0asm\1\0\0\0"s, "application/wasm"},
                      // Text must stay unrecognised, however it begins.
                      SniffCase{"BMW owners' guide, chapter one", ""}, SniffCase{kHtml, ""},
                      SniffCase{kSvg, ""}, SniffCase{"", ""}, SniffCase{"\0\0\1\0\0\0"s, ""}));

struct ExtensionCase {
  const char* path;
  const char* type;
};

class ExtensionTest : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionTest, FollowsTheTable) {
  EXPECT_EQ(content_type_for_extension(GetParam().path), GetParam().type);
}

// a.png gives text/html because the table has no png entry; PNG is recognised only by sniffing. A
// dot in a folder name, as in dir.d/noext, is not taken as an extension.
INSTANTIATE_TEST_SUITE_P(
    Extensions, ExtensionTest,
    ::testing::Values(ExtensionCase{"a.css", "text/css"}, ExtensionCase{"a.less", "text/css"},
                      ExtensionCase{"a.sass", "text/css"}, ExtensionCase{"a.styl", "text/css"},
                      ExtensionCase{"a.csv", "text/csv"}, ExtensionCase{"a.html", "text/html"},
                      ExtensionCase{"a.ico", "image/vnd.microsoft.icon"}, ExtensionCase{"a.js", "text/javascript"},
                      ExtensionCase{"a.mjs", "text/javascript"}, ExtensionCase{"a.json", "application/json"},
                      ExtensionCase{"a.jsonld", "application/ld+json"}, ExtensionCase{"a.mp4", "video/mp4"},
                      ExtensionCase{"a.bin", "application/octet-stream"}, ExtensionCase{"a.rtf", "application/rtf"},
                      ExtensionCase{"a.svg", "image/svg+xml"}, ExtensionCase{"a.txt", "text/plain"},
                      ExtensionCase{"A.JS", "text/javascript"}, ExtensionCase{"a.png", "text/html"},
                      ExtensionCase{"noext", "text/html"}, ExtensionCase{"dir.d/noext", "text/html"},
                      ExtensionCase{"", "text/html"}));

// The .svg extension is checked before the bytes are sniffed, so it wins even over PNG bytes. For
// x.js the sniffed type wins over the extension.
TEST(ContentType, SvgGoesByNameEvenWhenBytesLookLikeAnImage) {
  EXPECT_EQ(content_type_for("x.svg", std::span(reinterpret_cast<const unsigned char*>(kPng.data()), kPng.size())),
            "image/svg+xml");
  EXPECT_EQ(content_type_for("x.js", std::span(reinterpret_cast<const unsigned char*>(kPng.data()), kPng.size())),
            "image/png");
}

}  // namespace
}  // namespace dayloft
