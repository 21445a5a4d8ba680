#pragma once
// Where the page's storage lives, and the rules for the folders that hold it:
// private to the user, writable, and written by one process at a time.
#include <cstdint>
#include <optional>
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

// Creates both folders (and missing parents) and makes each readable by the
// user alone (0700), tightening a folder left more open by an older version;
// then checks that a file can be created, written and removed in the data
// folder. Returns why the folders cannot be used, naming the folder, or
// nothing when they can.
std::optional<std::string> prepare_storage(const StorageFolders& folders);

// An advisory lock (flock) on a file in the data folder, held while the object
// lives: the single-instance guarantee that does not depend on the session
// bus. The descriptor is close-on-exec, so helper processes never inherit it.
class StorageLock {
 public:
  enum class Outcome { kAcquired, kHeld, kFailed };
  struct Attempt;
  static Attempt acquire(const std::string& data_folder);

  StorageLock(StorageLock&& other) noexcept;
  StorageLock& operator=(StorageLock&& other) noexcept;
  StorageLock(const StorageLock&) = delete;
  StorageLock& operator=(const StorageLock&) = delete;
  ~StorageLock();

 private:
  explicit StorageLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

struct StorageLock::Attempt {
  Outcome outcome = Outcome::kFailed;
  std::optional<StorageLock> lock;  // set when acquired
  std::string reason;               // set when failed
};

// Why the application cannot go on after an attempt on the lock of
// `data_folder`, or nothing when it holds the lock: another copy holds it, or
// the lock could not be taken (`reason` says why).
std::optional<std::string> lock_refusal(StorageLock::Outcome outcome, std::string_view data_folder,
                                        std::string_view reason);

// The name of the lock file inside the data folder.
inline constexpr std::string_view kLockFileName = "instance.lock";

// Below this many free bytes on the data folder's file system, the web view
// can no longer be relied on to write the page's storage.
inline constexpr std::uint64_t kLowSpaceBytes = 1024 * 1024;

// Free bytes for an unprivileged writer on the file system holding `folder`,
// or nothing when it cannot be asked.
std::optional<std::uint64_t> free_space(const std::string& folder);

// Whether saving is at risk, and the sentence that tells the user why; empty
// when space is sufficient or unknown.
std::string low_space_warning(std::optional<std::uint64_t> free_bytes);

}  // namespace dayloft
