// Writing files whole: through a link to the file it leads to, keeping an
// existing file's mode and owner, under a temporary name of the app's own
// that any legal name leaves room for, and never leaving that name behind.
#include "shell/gtk/file_writes.h"

#include <glib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/backups.h"
#include "core/temp_folder_testing.h"

namespace dayloft::gtk_shell {
namespace {

namespace fs = std::filesystem;

// Each test runs under a umask of 022, so a new file's mode is known in advance; the umask in
// force before is put back after TempFolderTest's own tear-down has been set up around it.
class WriteWhole : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    old_umask_ = umask(022);
  }
  void TearDown() override {
    umask(old_umask_);
    TempFolderTest::TearDown();
  }
  static std::string text_of(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The mode is set by chmod after writing, so it is exact whatever the umask is.
  static void put(const std::string& path, const std::string& text, mode_t mode) {
    std::ofstream(path) << text;
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }
  // Keeps only the permission and set-id bits (07777), so the result compares directly with octal
  // literals.
  static mode_t mode_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
  }
  // Sorted, so a comparison does not depend on directory order; a leftover temporary file would
  // show up here.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(root_)) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }
  // On failure the system's reason goes to problem_, for the assertion messages and for checks
  // against g_strerror; a later success does not clear it.
  bool write(const std::string& path, const std::string& text, int mode = 0666) {
    g_autoptr(GError) error = nullptr;
    const bool written = write_whole(path, text, mode, &error);
    if (!written) problem_ = write_failure(error);
    return written;
  }

  mode_t old_umask_ = 0;
  std::string problem_;
};

// plan.json leads by an absolute path to inner, whose relative target is read from inner's folder,
// the test root; new.json leads to a file that does not exist yet, which link_target returns as
// the path to create.
TEST_F(WriteWhole, ThroughALinkTheFileItLeadsToIsWrittenAndTheLinkStays) {
  ASSERT_TRUE(fs::create_directory(path("synced")));
  put(path("synced/plan.json"), "old", 0644);
  // A relative link to a link, as a synced folder's set-up often has.
  ASSERT_EQ(symlink("synced/plan.json", path("inner").c_str()), 0);
  ASSERT_EQ(symlink(path("inner").c_str(), path("plan.json").c_str()), 0);
  // A link whose file is not there yet.
  ASSERT_EQ(symlink("synced/new.json", path("new.json").c_str()), 0);

  ASSERT_TRUE(write(path("plan.json"), "new")) << problem_;
  ASSERT_TRUE(write(path("new.json"), "first")) << problem_;

  for (const char* link : {"plan.json", "inner", "new.json"}) EXPECT_TRUE(fs::is_symlink(path(link))) << link;
  EXPECT_EQ(text_of(path("synced/plan.json")), "new");
  EXPECT_EQ(text_of(path("synced/new.json")), "first");
  EXPECT_EQ(names(), (std::vector<std::string>{"inner", "new.json", "plan.json", "synced"}));
}

// link_target gives up with ELOOP after 40 hops, before any temporary file is made, so the folder
// is unchanged.
TEST_F(WriteWhole, ALoopOfLinksIsRefusedAndChangesNothing) {
  ASSERT_EQ(symlink("b", path("a").c_str()), 0);
  ASSERT_EQ(symlink("a", path("b").c_str()), 0);
  EXPECT_FALSE(write(path("a"), "text"));
  EXPECT_EQ(problem_, g_strerror(ELOOP));
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
}

// An existing file's mode wins over the mode passed: open.json stays 0666 despite 0600. Without
// root, fchown to the writer's own ids still succeeds, so the owner is the writer.
TEST_F(WriteWhole, AnExistingFileKeepsItsModeAndOwnerANewOneGetsTheModeUnderTheUmask) {
  put(path("shared.json"), "old", 0640);
  put(path("open.json"), "old", 0666);
  const bool root = geteuid() == 0;
  // Only the superuser can give a file to someone else.
  if (root) {
    ASSERT_EQ(chown(path("shared.json").c_str(), 4321, 4322), 0);
  }

  ASSERT_TRUE(write(path("shared.json"), "new")) << problem_;
  ASSERT_TRUE(write(path("open.json"), "new", 0600)) << problem_;
  ASSERT_TRUE(write(path("fresh.json"), "new")) << problem_;

  EXPECT_EQ(mode_of(path("shared.json")), 0640u);
  EXPECT_EQ(mode_of(path("open.json")), 0666u);
  EXPECT_EQ(mode_of(path("fresh.json")), 0644u);  // 0666 under the umask 022
  struct stat status {};
  ASSERT_EQ(stat(path("shared.json").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, root ? 4321u : geteuid());
  EXPECT_EQ(status.st_gid, root ? 4322u : getegid());
  EXPECT_EQ(text_of(path("shared.json")), "new");
}

// 255 bytes is the usual longest name; the temporary name comes from kTemporaryFileTemplate, not
// from this name, so it still fits in the folder.
TEST_F(WriteWhole, ANameOfTheLongestLegalLengthIsWritten) {
  const std::string name = std::string(255 - 5, 'p') + ".json";
  ASSERT_EQ(name.size(), 255u);
  put(path(name), "old", 0644);
  ASSERT_TRUE(write(path(name), "new")) << problem_;
  EXPECT_EQ(text_of(path(name)), "new");
  EXPECT_EQ(names(), std::vector<std::string>{name});
}

// Expected events, in order: the temporary file is created, then renamed away from its name and
// onto the final name.
TEST_F(WriteWhole, TheTemporaryFileHasTheAppsOwnNameAndIsRenamedIntoPlace) {
  // What appears in the folder during the write, in order.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, root_.c_str(), IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO), 0);
  ASSERT_TRUE(write(path("2026-12-14.json"), "text", 0600)) << problem_;
  std::vector<std::pair<uint32_t, std::string>> events;
  alignas(inotify_event) char buffer[4096];
  // The descriptor does not block, so the loop ends once the queued events are read and read
  // returns -1.
  for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
    // Each record is the fixed header followed by len bytes of padded name, so both are skipped to
    // reach the next.
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      events.emplace_back(event->mask & (IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO), event->len ? event->name : "");
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].first, static_cast<uint32_t>(IN_CREATE));
  EXPECT_TRUE(temporary_file_name(events[0].second)) << events[0].second;
  EXPECT_EQ(events[1], std::make_pair(static_cast<uint32_t>(IN_MOVED_FROM), events[0].second));
  EXPECT_EQ(events[2], std::make_pair(static_cast<uint32_t>(IN_MOVED_TO), std::string("2026-12-14.json")));
  EXPECT_EQ(text_of(path("2026-12-14.json")), "text");
}

// Renaming a file over a folder fails with EISDIR; the temporary file is removed, leaving only the
// folder and its contents.
TEST_F(WriteWhole, AWriteThatFailsLeavesTheOldFileAndNoTemporaryFile) {
  // A folder where the file should be: the rename is refused.
  ASSERT_TRUE(fs::create_directory(path("plan.json")));
  put(path("plan.json/inside"), "kept", 0644);
  EXPECT_FALSE(write(path("plan.json"), "new"));
  EXPECT_EQ(problem_, g_strerror(EISDIR));
  EXPECT_EQ(names(), std::vector<std::string>{"plan.json"});
  EXPECT_EQ(text_of(path("plan.json/inside")), "kept");

  // With no folder, creating the temporary file fails with ENOENT before anything is written.
  EXPECT_FALSE(write(path("missing/plan.json"), "new"));
  EXPECT_EQ(problem_, g_strerror(ENOENT));
}

// write_private keeps no old mode, so 0644 becomes 0600; the new folder gets 0700, which the umask
// 022 leaves as it is.
TEST_F(WriteWhole, APrivateFileIsTheUsersAloneWhateverItWasBefore) {
  put(path("calendars.conf"), "old", 0644);
  std::string reason;
  ASSERT_TRUE(write_private(path("calendars.conf"), "new", reason)) << reason;
  ASSERT_TRUE(write_private(path("made/cache.ics"), "fresh", reason)) << reason;
  EXPECT_EQ(mode_of(path("calendars.conf")), 0600u);
  EXPECT_EQ(mode_of(path("made/cache.ics")), 0600u);
  EXPECT_EQ(mode_of(path("made")), 0700u);
  EXPECT_EQ(text_of(path("calendars.conf")), "new");
}

}  // namespace
}  // namespace dayloft::gtk_shell
