#include "core/storage.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace dayloft {
namespace {

constexpr mode_t kPrivateFolder = 0700;

std::string failure(const std::string& folder, const std::string& what, int error) {
  return "cannot use the folder " + folder + ": " + what + ": " + std::strerror(error);
}

std::optional<std::string> make_private_folder(const std::string& folder) {
  if (g_mkdir_with_parents(folder.c_str(), kPrivateFolder) != 0) return failure(folder, "cannot create it", errno);
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) return failure(folder, "cannot read its status", errno);
  if (!S_ISDIR(status.st_mode)) return failure(folder, "it is not a folder", ENOTDIR);
  if ((status.st_mode & 07777) != kPrivateFolder && chmod(folder.c_str(), kPrivateFolder) != 0) {
    return failure(folder, "cannot make it private", errno);
  }
  return std::nullopt;
}

// Creates, writes and removes a file: a folder on a read-only or full file
// system fails here rather than when the user's changes are written.
std::optional<std::string> check_writable(const std::string& folder) {
  g_autofree gchar* probe = g_build_filename(folder.c_str(), ".write-check-XXXXXX", nullptr);
  const int fd = g_mkstemp_full(probe, O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) return failure(folder, "cannot create a file in it", errno);
  // One page of data: a full file system refuses it even where an empty file still fits.
  const std::string block(4096, '\n');
  int error = 0;
  if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) error = errno ? errno : ENOSPC;
  if (error == 0 && fsync(fd) != 0) error = errno;
  close(fd);
  g_unlink(probe);
  if (error != 0) return failure(folder, "cannot write a file in it", error);
  return std::nullopt;
}

}  // namespace

StorageFolders storage_folders(std::string_view user_data_dir, std::string_view user_cache_dir,
                               std::string_view identifier) {
  const std::string id(identifier);
  const std::string data_dir(user_data_dir), cache_dir(user_cache_dir);
  g_autofree gchar* data = g_build_filename(data_dir.c_str(), id.c_str(), nullptr);
  g_autofree gchar* cache = g_build_filename(cache_dir.c_str(), id.c_str(), nullptr);
  return {data, cache};
}

std::optional<std::string> prepare_storage(const StorageFolders& folders) {
  for (const std::string* folder : {&folders.data, &folders.cache}) {
    if (auto problem = make_private_folder(*folder)) return problem;
  }
  return check_writable(folders.data);
}

StorageLock::Attempt StorageLock::acquire(const std::string& data_folder) {
  g_autofree gchar* path = g_build_filename(data_folder.c_str(), std::string(kLockFileName).c_str(), nullptr);
  const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return {Outcome::kFailed, std::nullopt, failure(data_folder, "cannot open its lock file", errno)};
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return {Outcome::kHeld, std::nullopt, {}};
    return {Outcome::kFailed, std::nullopt, failure(data_folder, "cannot lock it", error)};
  }
  return {Outcome::kAcquired, StorageLock(fd), {}};
}

StorageLock::StorageLock(StorageLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

StorageLock& StorageLock::operator=(StorageLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// Closing the descriptor releases the lock; the file stays, so that it is
// never removed while another process is about to lock it.
StorageLock::~StorageLock() {
  if (fd_ >= 0) close(fd_);
}

std::optional<std::uint64_t> free_space(const std::string& folder) {
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

std::string low_space_warning(std::optional<std::uint64_t> free_bytes) {
  if (!free_bytes || *free_bytes >= kLowSpaceBytes) return {};
  if (*free_bytes == 0) return "Changes cannot be saved: the disk holding your planner is full.";
  return "Changes may not be saved: the disk holding your planner is almost full.";
}

}  // namespace dayloft
