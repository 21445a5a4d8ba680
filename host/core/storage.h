#pragma once
// Where the page's storage lives, and the rules for the folders that hold it.
#include <string>
#include <string_view>

namespace dayloft {

// The web view's persistent data (the page's local storage among it) and its
// cache, each in a folder named by the application identifier inside the
// user's data and cache folders, so it survives restarts and updates.
struct StorageFolders {
  std::string data;
  std::string cache;
};

StorageFolders storage_folders(std::string_view user_data_dir, std::string_view user_cache_dir,
                               std::string_view identifier);

}  // namespace dayloft
