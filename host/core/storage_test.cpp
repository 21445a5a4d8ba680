#include "core/storage.h"

#include <gtest/gtest.h>

namespace dayloft {
namespace {

TEST(StorageFolders, OneFolderNamedByTheIdentifierInEachUserFolder) {
  const StorageFolders folders = storage_folders("/home/u/.local/share", "/home/u/.cache", "tech.orchell.dayloft");
  EXPECT_EQ(folders.data, "/home/u/.local/share/tech.orchell.dayloft");
  EXPECT_EQ(folders.cache, "/home/u/.cache/tech.orchell.dayloft");
}

TEST(StorageFolders, TrailingSeparatorsAreNotDoubled) {
  const StorageFolders folders = storage_folders("/data/", "/cache//", "id");
  EXPECT_EQ(folders.data, "/data/id");
  EXPECT_EQ(folders.cache, "/cache/id");
}

}  // namespace
}  // namespace dayloft
