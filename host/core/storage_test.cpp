/*
 * Tests the storage helpers, each fixture test in a fresh temporary folder that is removed
 * afterwards: joining the per-user folders with the identifier, creating and tightening the
 * folders, the flock-based single-instance lock, the refusal sentences built from a lock attempt,
 * and the low-space threshold. TempFolder adds mode_of so tests compare permission bits directly.
 * The lock tests take the lock twice from one process, which works because flock conflicts between
 * separate open file descriptions.
 */
#include "core/storage.h"
#include "core/temp_folder_testing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace dayloft {
namespace {

TEST(StorageFolders, OneFolderNamedByTheIdentifierInEachUserFolder) {
  const StorageFolders folders = storage_folders("/home/u/.local/share", "/home/u/.cache", "tech.orchell.dayloft");
  EXPECT_EQ(folders.data, "/home/u/.local/share/tech.orchell.dayloft");
  EXPECT_EQ(folders.cache, "/home/u/.cache/tech.orchell.dayloft");
}

// "/cache//" joined with "id" gives "/cache/id", so every trailing separator is dropped before
// joining, not just the last one.
TEST(StorageFolders, TrailingSeparatorsAreNotDoubled) {
  const StorageFolders folders = storage_folders("/data/", "/cache//", "id");
  EXPECT_EQ(folders.data, "/data/id");
  EXPECT_EQ(folders.cache, "/cache/id");
}

// A fresh temporary folder, and the modes of what is made in it.
class TempFolder : public TempFolderTest {
 protected:
  // Reports a failed stat with its path; the zero-initialised status then yields mode 0, which
  // fails the caller's comparison.
  static mode_t mode_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits, so a directory compares equal to 0700.
    return status.st_mode & 07777;
  }
};

using PrepareStorage = TempFolder;

TEST_F(PrepareStorage, CreatesBothFoldersWithParentsPrivateToTheUser) {
  const StorageFolders folders{path("share/deep/app"), path("cache/app")};
  EXPECT_EQ(prepare_storage(folders), std::nullopt);
  EXPECT_EQ(mode_of(folders.data), 0700u);
  EXPECT_EQ(mode_of(folders.cache), 0700u);
  // The write check leaves nothing behind.
  EXPECT_TRUE(std::filesystem::is_empty(folders.data));
}

TEST_F(PrepareStorage, TightensFoldersAnOlderVersionLeftOpen) {
  const StorageFolders folders{path("data"), path("cache")};
  ASSERT_EQ(mkdir(folders.data.c_str(), 0755), 0);
  // mkdir's mode passes through the process umask, so 0777 alone would usually give a narrower
  // folder.
  ASSERT_EQ(mkdir(folders.cache.c_str(), 0777), 0);
  // The chmod makes the cache folder really world-writable before prepare_storage is asked to
  // tighten it.
  ASSERT_EQ(chmod(folders.cache.c_str(), 0777), 0);
  EXPECT_EQ(prepare_storage(folders), std::nullopt);
  EXPECT_EQ(mode_of(folders.data), 0700u);
  EXPECT_EQ(mode_of(folders.cache), 0700u);
}

TEST_F(PrepareStorage, AFileWhereTheFolderShouldBeIsNamedInTheReason) {
  const StorageFolders folders{path("data"), path("cache")};
  // A regular file at the data path makes creating that folder fail.
  ASSERT_TRUE(std::ofstream(folders.data) << "x");
  const auto problem = prepare_storage(folders);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->find(folders.data), std::string::npos) << *problem;
  // The reason must be a single line that names the offending path.
  EXPECT_EQ(problem->find('\n'), std::string::npos);
}

using StorageLockTest = TempFolder;

TEST_F(StorageLockTest, OneHolderAtATimeAndFreeAgainOnceReleased) {
  auto first = StorageLock::acquire(root_);
  ASSERT_EQ(first.outcome, StorageLock::Outcome::kAcquired) << first.reason;
  // flock conflicts between open file descriptions, so a second open in this
  // process stands for a second process.
  auto second = StorageLock::acquire(root_);
  EXPECT_EQ(second.outcome, StorageLock::Outcome::kHeld);
  EXPECT_FALSE(second.lock);

  // Moving the lock keeps it held.
  std::optional<StorageLock> moved = std::move(first.lock);
  // Moving out of an optional leaves it engaged with a moved-from StorageLock; destroying that
  // must not release the lock the new owner holds.
  first.lock.reset();
  // The temporary Attempt returned here is destroyed at the end of the statement, so a kAcquired
  // result would also release at once.
  EXPECT_EQ(StorageLock::acquire(root_).outcome, StorageLock::Outcome::kHeld);

  moved.reset();
  // Destroying the only holder releases the flock, so the next attempt succeeds; this attempt's
  // lock is dropped with its temporary too.
  EXPECT_EQ(StorageLock::acquire(root_).outcome, StorageLock::Outcome::kAcquired);
  // The lock file is created readable and writable by the user alone.
  EXPECT_EQ(mode_of(path("instance.lock")), 0600u);
}

TEST_F(StorageLockTest, AMissingFolderFailsWithItsName) {
  auto attempt = StorageLock::acquire(path("missing"));
  EXPECT_EQ(attempt.outcome, StorageLock::Outcome::kFailed);
  // The lock file is not created with missing parents; the failure reason names the folder that
  // was asked for.
  EXPECT_NE(attempt.reason.find(path("missing")), std::string::npos) << attempt.reason;
}

TEST(LockRefusal, OneSentencePerOutcome) {
  struct Case {
    StorageLock::Outcome outcome;
    std::optional<std::string> refusal;
  };
  // kHeld gives a sentence naming the data folder; kFailed passes the reason through unchanged;
  // kAcquired gives none.
  const Case cases[] = {
      {StorageLock::Outcome::kAcquired, std::nullopt},
      {StorageLock::Outcome::kHeld, "Dayloft is already running with the data in /d/tech.orchell.dayloft"},
      {StorageLock::Outcome::kFailed, "cannot use the folder /d: cannot lock it: Input/output error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lock_refusal(c.outcome, "/d/tech.orchell.dayloft",
                           "cannot use the folder /d: cannot lock it: Input/output error"),
              c.refusal)
        << static_cast<int>(c.outcome);
  }
}

TEST(LowSpace, WarnsBelowTheThresholdOnly) {
  struct Case {
    std::optional<std::uint64_t> free;
    bool warns;
  };
  // The boundary: exactly kLowSpaceBytes free does not warn, one byte less does; an unknown amount
  // never warns.
  const Case cases[] = {
      {std::nullopt, false}, {kLowSpaceBytes * 100, false}, {kLowSpaceBytes, false},
      {kLowSpaceBytes - 1, true}, {4096, true}, {0, true},
  };
  for (const Case& c : cases) {
    const std::string warning = low_space_warning(c.free);
    EXPECT_EQ(!warning.empty(), c.warns) << (c.free ? std::to_string(*c.free) : "unknown");
  }
  // Zero free bytes must get different wording from merely low space.
  EXPECT_NE(low_space_warning(0), low_space_warning(4096)) << "a full disk says so";
}

TEST_F(TempFolder, FreeSpaceIsReportedForAnExistingFolderOnly) {
  EXPECT_TRUE(free_space(root_));
  // A folder that does not exist gives no answer rather than the free space of some other file
  // system.
  EXPECT_FALSE(free_space(path("missing")));
}

}  // namespace
}  // namespace dayloft
