#include "core/storage.h"

#include <glib.h>

namespace dayloft {

StorageFolders storage_folders(std::string_view user_data_dir, std::string_view user_cache_dir,
                               std::string_view identifier) {
  const std::string id(identifier);
  const std::string data_dir(user_data_dir), cache_dir(user_cache_dir);
  g_autofree gchar* data = g_build_filename(data_dir.c_str(), id.c_str(), nullptr);
  g_autofree gchar* cache = g_build_filename(cache_dir.c_str(), id.c_str(), nullptr);
  return {data, cache};
}

}  // namespace dayloft
