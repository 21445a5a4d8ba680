#include "shell/gtk/file_writes.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <utility>

#include "core/backups.h"
#include "core/paths.h"

namespace dayloft::gtk_shell {
namespace {

bool fail(GError** error, int number) {
  g_set_error_literal(error, G_FILE_ERROR, g_file_error_from_errno(number), g_strerror(number));
  return false;
}

// Closes the descriptor on every path out.
struct Descriptor {
  int fd;
  explicit Descriptor(int fd) : fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// The file `path` leads to: the final target of a chain of symbolic links
// (a relative link read from its own folder), or `path` itself.
std::optional<std::string> link_target(std::string path, int& number) {
  // The kernel's own bound on the links of one name (ELOOP).
  for (int hops = 0; hops < 40; ++hops) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length < 0) {
      number = errno;
      return std::nullopt;
    }
    if (static_cast<std::size_t>(length) == sizeof target) {
      number = ENAMETOOLONG;
      return std::nullopt;
    }
    const std::string next(target, static_cast<std::size_t>(length));
    if (next.starts_with('/')) {
      path = next;
    } else {
      g_autofree gchar* folder = g_path_get_dirname(path.c_str());
      path = join_path(folder, next);
    }
  }
  number = ELOOP;
  return std::nullopt;
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Writes `text` to a temporary file beside `path` and renames it over
// `path`. `keep` is the file it replaces when its mode and owner stay.
bool replace_whole(const std::string& path, std::string_view text, int mode, const struct stat* keep, GError** error) {
  g_autofree gchar* folder = g_path_get_dirname(path.c_str());
  std::string temporary = join_path(folder, kTemporaryFileTemplate);
  // Created with O_EXCL, so never someone else's file; 0600 until the kept
  // mode is set, so that the text is never readable by more than it will be.
  const Descriptor file{g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, keep ? 0600 : mode)};
  if (file.fd < 0) return fail(error, errno);
  const auto give_up = [&](int number) {
    g_unlink(temporary.c_str());
    return fail(error, number);
  };
  if (!write_all(file.fd, text)) return give_up(errno);
  if (keep) {
    // The owner first: a change of owner clears the set-id bits the mode
    // then restores. Either may be refused (another user's file, a file
    // system without owners or modes); the text is written all the same.
    if (fchown(file.fd, keep->st_uid, keep->st_gid) != 0) {
      // the file becomes the writer's own
    }
    if (fchmod(file.fd, keep->st_mode & 07777) != 0) {
      // the file system's own mode stands
    }
  }
  if (fsync(file.fd) != 0) return give_up(errno);
  if (rename(temporary.c_str(), path.c_str()) != 0) return give_up(errno);
  // The rename itself reaches the disk with the folder.
  const Descriptor directory{open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (directory.fd >= 0) fsync(directory.fd);
  return true;
}

}  // namespace

bool write_whole(const std::string& path, std::string_view text, int mode, GError** error) {
  int number = 0;
  const std::optional<std::string> target = link_target(path, number);
  if (!target) return fail(error, number);
  struct stat existing {};
  const bool exists = stat(target->c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  return replace_whole(*target, text, mode, exists ? &existing : nullptr, error);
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
  if (replace_whole(path, text, 0600, nullptr, &error)) return true;
  reason = write_failure(error);
  return false;
}

bool keep_private(const std::string& path) {
  GStatBuf status;
  if (g_stat(path.c_str(), &status) != 0) return false;
  return (status.st_mode & 077) == 0 || g_chmod(path.c_str(), status.st_mode & 0700) == 0;
}

}  // namespace dayloft::gtk_shell
