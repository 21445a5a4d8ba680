// Reading a file the user named: whole, within a limit that holds whatever
// the file's size says, and never waiting on something that is not a file.
#include "shell/gtk/file_reads.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/temp_folder_testing.h"

namespace dayloft::gtk_shell {
namespace {

using Outcome = FileRead::Outcome;
using ReadRegularFile = TempFolderTest;

TEST_F(ReadRegularFile, ReadsAFileWholeAndRefusesOneOverTheLimit) {
  const std::string path = this->path("plan.json");
  ASSERT_TRUE(g_file_set_contents(path.c_str(), "0123456789", 10, nullptr));

  const FileRead whole = read_regular_file(path, 10);
  EXPECT_EQ(whole.outcome, Outcome::kRead);
  EXPECT_EQ(whole.text, "0123456789");

  const FileRead over = read_regular_file(path, 9);
  EXPECT_EQ(over.outcome, Outcome::kTooLarge);
  EXPECT_EQ(over.text, "");
}

TEST_F(ReadRegularFile, TheLimitHoldsOnWhatIsReadNotOnTheReportedSize) {
  // A file of the kernel's reports its size as 0 and reads as more.
  struct stat status {};
  ASSERT_EQ(stat("/proc/self/status", &status), 0);
  ASSERT_EQ(status.st_size, 0);
  EXPECT_EQ(read_regular_file("/proc/self/status", 16).outcome, Outcome::kTooLarge);
  const FileRead within = read_regular_file("/proc/self/status", 1 << 20);
  EXPECT_EQ(within.outcome, Outcome::kRead);
  EXPECT_NE(within.text.find("Name:"), std::string::npos);
}

TEST_F(ReadRegularFile, RefusesWhatIsNotARegularFileWithoutWaiting) {
  const std::string zero = path("calendar.ics");
  ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
  const std::string fifo = path("fifo.ics");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // no writer: a blocking open would never return

  for (const std::string& path : {zero, fifo, root_}) {
    const FileRead read = read_regular_file(path, 1 << 20);
    EXPECT_EQ(read.outcome, Outcome::kNotAFile) << path;
    EXPECT_EQ(read.text, "") << path;
  }
}

TEST_F(ReadRegularFile, SaysWhyAFileCannotBeRead) {
  const FileRead missing = read_regular_file(path("gone.ics"), 100);
  EXPECT_EQ(missing.outcome, Outcome::kUnreadable);
  EXPECT_EQ(missing.problem, g_strerror(ENOENT));
}

}  // namespace
}  // namespace dayloft::gtk_shell
