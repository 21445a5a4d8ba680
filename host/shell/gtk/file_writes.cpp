#include "shell/gtk/file_writes.h"

#include <glib/gstdio.h>

#include <cerrno>
#include <utility>

namespace dayloft::gtk_shell {

bool write_whole(const std::string& path, std::string_view text, int mode, GError** error) {
  const auto flags = static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT | G_FILE_SET_CONTENTS_DURABLE);
  return g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()), flags, mode, error);
}

std::string write_failure(const GError* error) {
  static constexpr std::pair<GFileError, int> kCauses[] = {
      {G_FILE_ERROR_NOSPC, ENOSPC}, {G_FILE_ERROR_ROFS, EROFS},   {G_FILE_ERROR_ACCES, EACCES},
      {G_FILE_ERROR_PERM, EPERM},   {G_FILE_ERROR_IO, EIO},       {G_FILE_ERROR_NOENT, ENOENT},
      {G_FILE_ERROR_NOTDIR, ENOTDIR}, {G_FILE_ERROR_ISDIR, EISDIR}, {G_FILE_ERROR_NAMETOOLONG, ENAMETOOLONG},
  };
  if (error->domain == G_FILE_ERROR) {
    for (const auto& [code, number] : kCauses) {
      if (error->code == code) return g_strerror(number);
    }
  }
  return error->message;
}

bool write_private(const std::string& path, std::string_view text, std::string& reason) {
  g_autofree gchar* folder = g_path_get_dirname(path.c_str());
  if (g_mkdir_with_parents(folder, 0700) != 0) {
    reason = std::string("cannot make its folder: ") + g_strerror(errno);
    return false;
  }
  g_autoptr(GError) error = nullptr;
  if (write_whole(path, text, 0600, &error)) return true;
  reason = write_failure(error);
  return false;
}

bool keep_private(const std::string& path) {
  GStatBuf status;
  if (g_stat(path.c_str(), &status) != 0) return false;
  return (status.st_mode & 077) == 0 || g_chmod(path.c_str(), status.st_mode & 0700) == 0;
}

}  // namespace dayloft::gtk_shell
