/*
 * Prepares the data and cache folders and guards the data folder against a second process.
 * prepare_storage creates both folders with every missing parent, makes each final folder mode
 * 0700, and then writes a probe file into the data folder. StorageLock::acquire takes a
 * non-blocking exclusive flock on a file in that folder and holds it for as long as the
 * StorageLock owns the descriptor; lock_refusal turns the outcome into a message or none.
 * free_space and low_space_warning turn the space left on the file system into a warning text.
 */
#include "core/storage.h"

#include "core/paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace dayloft {
namespace {

constexpr mode_t kPrivateFolder = 0700;

// Creates `folder` and every missing parent with `mode`; 0 or -1 with errno.
int make_folder_with_parents(const std::string& folder, mode_t mode) {
  // The search starts at 1, so a leading '/' does not produce an empty prefix. Each prefix is
  // created in turn, and the last pass, with npos, creates the whole path. For "/a/b" it tries
  // "/a" and then "/a/b". EEXIST is accepted, so existing parents are left as they are.
  for (std::size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (!prefix.empty() && mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) return -1;
    if (slash == std::string::npos) return 0;
  }
}

std::string failure(const std::string& folder, const std::string& what, int error) {
  return "cannot use the folder " + folder + ": " + what + ": " + std::strerror(error);
}

std::optional<std::string> make_private_folder(const std::string& folder) {
  if (make_folder_with_parents(folder, kPrivateFolder) != 0) return failure(folder, "cannot create it", errno);
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) return failure(folder, "cannot read its status", errno);
  if (!S_ISDIR(status.st_mode)) return failure(folder, "it is not a folder", ENOTDIR);
  // The comparison covers the setuid, setgid and sticky bits too, and chmod runs only when they
  // differ. Parents that already existed keep their own modes.
  if ((status.st_mode & 07777) != kPrivateFolder && chmod(folder.c_str(), kPrivateFolder) != 0) {
    return failure(folder, "cannot make it private", errno);
  }
  return std::nullopt;
}

// Creates, writes and removes a file: a folder on a read-only or full file
// system fails here rather than when the user's changes are written.
std::optional<std::string> check_writable(const std::string& folder) {
  std::string probe = join_path(folder, ".write-check-XXXXXX");
  // mkostemp replaces the XXXXXX with a unique name, so a probe never collides with an existing
  // file.
  const int fd = mkostemp(probe.data(), O_CLOEXEC);  // made 0600
  if (fd < 0) return failure(folder, "cannot create a file in it", errno);
  // One page of data: a full file system refuses it even where an empty file still fits.
  const std::string block(4096, '\n');
  int error = 0;
  // A short write that leaves errno at 0 is reported as ENOSPC, so the failure message still has a
  // reason.
  if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) error = errno ? errno : ENOSPC;
  // Some file systems claim space only when data is flushed, so fsync can fail after write has
  // succeeded.
  if (error == 0 && fsync(fd) != 0) error = errno;
  close(fd);
  // The probe is removed whether or not the write succeeded, so no check leaves a file behind.
  unlink(probe.c_str());
  if (error != 0) return failure(folder, "cannot write a file in it", error);
  return std::nullopt;
}

}  // namespace

StorageFolders storage_folders(std::string_view user_data_dir, std::string_view user_cache_dir,
                               std::string_view identifier) {
  return {join_path(user_data_dir, identifier), join_path(user_cache_dir, identifier)};
}

std::optional<std::string> prepare_storage(const StorageFolders& folders) {
  // The data folder is handled before the cache, and the first problem stops the sequence; only
  // the data folder is checked for writing.
  for (const std::string* folder : {&folders.data, &folders.cache}) {
    if (auto problem = make_private_folder(*folder)) return problem;
  }
  return check_writable(folders.data);
}

StorageLock::Attempt StorageLock::acquire(const std::string& data_folder) {
  const std::string path = join_path(data_folder, kLockFileName);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return {Outcome::kFailed, std::nullopt, failure(data_folder, "cannot open its lock file", errno)};
  // LOCK_NB makes flock return at once instead of waiting. flock locks belong to the open file
  // description, so a second open in the same process is refused as well.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    // EWOULDBLOCK means another holder has the lock, which gives kHeld with no message text; any
    // other error gives kFailed.
    if (error == EWOULDBLOCK) return {Outcome::kHeld, std::nullopt, {}};
    return {Outcome::kFailed, std::nullopt, failure(data_folder, "cannot lock it", error)};
  }
  return {Outcome::kAcquired, StorageLock(fd), {}};
}

// The moved-from lock is left with -1, so its destructor closes nothing.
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

std::optional<std::string> lock_refusal(StorageLock::Outcome outcome, std::string_view data_folder,
                                        std::string_view reason) {
  // `reason` is used only for kFailed; kHeld builds its own message around the folder.
  switch (outcome) {
    case StorageLock::Outcome::kAcquired:
      return std::nullopt;
    case StorageLock::Outcome::kHeld:
      return "Dayloft is already running with the data in " + std::string(data_folder);
    case StorageLock::Outcome::kFailed:
      break;
  }
  return std::string(reason);
}

std::optional<std::uint64_t> free_space(const std::string& folder) {
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) return std::nullopt;
  // f_bavail counts the blocks available without privileges, and f_frsize is the size of each
  // block.
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

std::string low_space_warning(std::optional<std::uint64_t> free_bytes) {
  // When the free space is unknown, no warning is given. Exactly 0 bytes gives the "cannot be
  // saved" text; anything from 1 byte up to just under kLowSpaceBytes gives the "may not be saved"
  // text.
  if (!free_bytes || *free_bytes >= kLowSpaceBytes) return {};
  if (*free_bytes == 0) return "Changes cannot be saved: the disk holding your planner is full.";
  return "Changes may not be saved: the disk holding your planner is almost full.";
}

}  // namespace dayloft
