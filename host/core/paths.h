#pragma once
// File names put together the way the desktop's own folders are named.
#include <string>
#include <string_view>

namespace dayloft {

// `folder` and `name` with one '/' between them, however many separators
// `folder` ends with ("/cache//" and "id" give "/cache/id").
inline std::string join_path(std::string_view folder, std::string_view name) {
  while (folder.size() > 1 && folder.ends_with('/')) folder.remove_suffix(1);
  std::string path(folder);
  if (!path.empty() && !path.ends_with('/')) path += '/';
  return path + std::string(name);
}

}  // namespace dayloft
