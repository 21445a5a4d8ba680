/*
 * Tests on_origin and may_navigate against the page origin over a table of addresses, that an
 * empty origin matches nothing, and the content-blocker rules: their exact JSON, the escaping of
 * regular-expression characters, and names that follow the rules' text.
 */
#include "core/navigation.h"

#include <gtest/gtest.h>

#include <string_view>

namespace dayloft {
namespace {

constexpr std::string_view kOrigin = "dayloft://localhost";

struct Case {
  std::string_view uri;
  bool on_origin;
  bool may_navigate;
};

TEST(Navigation, OnlyThePagesOwnOriginAndAboutDocuments) {
  // Each row gives the expected on_origin and may_navigate; they differ only for about: documents,
  // which may be shown though they are not on the origin. The match is case-sensitive, so the
  // upper-case scheme fails.
  const Case cases[] = {
      {"dayloft://localhost", true, true},
      {"dayloft://localhost/", true, true},
      {"dayloft://localhost/later?x=1#top", true, true},
      {"dayloft://localhost?q", true, true},
      {"dayloft://localhost#frag", true, true},
      // A longer host name, a port or user info make another origin.
      {"dayloft://localhost.example/", false, false},
      {"dayloft://localhost:8080/", false, false},
      {"dayloft://localhost@evil/", false, false},
      {"dayloft://localhos", false, false},
      {"DAYLOFT://localhost/", false, false},
      {"http://127.0.0.1:4000/", false, false},
      {"file:///etc/passwd", false, false},
      {"data:text/html,hi", false, false},
      {"", false, false},
      {"about:blank", false, true},
      {"about:srcdoc", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(on_origin(c.uri, kOrigin), c.on_origin) << c.uri;
    EXPECT_EQ(may_navigate(c.uri, kOrigin), c.may_navigate) << c.uri;
  }
}

// An empty origin is a prefix of every address, so on_origin rejects it before any prefix test.
TEST(Navigation, AnEmptyOriginMatchesNothing) {
  EXPECT_FALSE(on_origin("dayloft://localhost/", ""));
  EXPECT_FALSE(on_origin("", ""));
}

TEST(ContentRules, BlockEverythingThenLetThePagesOriginThrough) {
  EXPECT_EQ(origin_only_content_rules(kOrigin),
            R"([{"trigger":{"url-filter":".*"},"action":{"type":"block"}},)"
            R"({"trigger":{"url-filter":"^dayloft://localhost/"},"action":{"type":"ignore-previous-rules"}}])");
}

TEST(ContentRules, TheOriginsSpecialCharactersAreMatchedLiterally) {
  // In the JSON text a regular-expression escape is written with two backslashes.
  const std::string rules = origin_only_content_rules("app://a.b+c");
  // The origin's '.' and '+' must appear escaped as \\. and \\+, followed by the '/' the pattern
  // always ends with.
  EXPECT_NE(rules.find(R"("url-filter":"^app://a\\.b\\+c/")"), std::string::npos) << rules;
}

TEST(ContentRules, TheCompiledFormIsNamedAfterTheRulesText) {
  // The same origin twice gives the same rules text and so the same name; a different origin
  // changes both.
  const std::string page = origin_only_content_rules(kOrigin);
  EXPECT_EQ(content_rules_name(page), content_rules_name(origin_only_content_rules(kOrigin)));
  EXPECT_NE(content_rules_name(page), content_rules_name(origin_only_content_rules("dayloft://other")));
  // The SHA-256 of the text, in hex, after a readable prefix.
  EXPECT_EQ(content_rules_name("abc"),
            "page-origin-only-ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace dayloft
