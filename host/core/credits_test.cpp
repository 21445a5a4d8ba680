#include "core/credits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace dayloft {
namespace {

// The About dialog and the package's copyright file must name the same
// libraries: the file is what a distribution reads, the dialog what a user
// sees. The package test ties the file to what the executable links.
std::string copyright_text() {
  std::ifstream in(std::filesystem::path(DAYLOFT_SOURCE_DIR) / "host/packaging/copyright", std::ios::binary);
  EXPECT_TRUE(in);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> all_matches(const std::string& text, const std::string& pattern) {
  std::set<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    found.insert((*it)[1]);
  }
  return found;
}

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

TEST(Credits, HostLibrariesAreTheOnesTheCopyrightFileLists) {
  // "  Name: licence" lines of the header's comment, one per linked library.
  const std::set<std::string> listed = all_matches(copyright_text(), R"(\n  ([^ :][^:\n]*): [^\n]+)");
  std::set<std::string> credited;
  for (const Library& library : host_libraries()) credited.insert(library.name);
  EXPECT_EQ(credited, listed);
}

TEST(Credits, PageLibrariesAreTheOnesTheCopyrightFileHasFilesFor) {
  const std::set<std::string> listed = all_matches(copyright_text(), R"(\nFiles: node_modules/(\S+)/\*)");
  std::set<std::string> credited;
  for (const Library& library : page_libraries()) credited.insert(lower(library.name));
  EXPECT_EQ(credited, listed);
}

TEST(Credits, EveryLibraryHasALicence) {
  for (const auto libraries : {page_libraries(), host_libraries()}) {
    for (const Library& library : libraries) EXPECT_NE(std::string(library.licence), "") << library.name;
  }
}

}  // namespace
}  // namespace dayloft
