/*
 * Tests loading and saving the settings file against a real file in a fresh temporary folder. The
 * fixture makes the root folder and asks settings_path for the file's place under it. TearDown
 * removes the file, its folder and the root, in that order. The tests check that defaults are kept
 * when the file is missing or unusable, that saved values read back, the rules for the calendar
 * folder, that other content survives a save, and that a failed save is reported.
 */
#include "shell/gtk/settings_file.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>

namespace dayloft::gtk_shell {
namespace {

// A fresh folder per test, removed afterwards.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    g_autoptr(GError) error = nullptr;
    g_autofree gchar* dir = g_dir_make_tmp("dayloft-settings-XXXXXX", &error);
    // ASSERT ends SetUp at once on failure, so error->message is read only when error has been
    // set.
    ASSERT_NE(dir, nullptr) << error->message;
    root_ = dir;
    path_ = settings_path(root_, "tech.orchell.dayloft");
  }
  void TearDown() override {
    // g_rmdir removes only empty folders, so the file must go first, then its folder, then the
    // root; failures are ignored, as when a test never made the file.
    g_remove(path_.c_str());
    g_autofree gchar* folder = g_path_get_dirname(path_.c_str());
    g_rmdir(folder);
    g_rmdir(root_.c_str());
  }
  void write(const std::string& text) {
    g_autofree gchar* folder = g_path_get_dirname(path_.c_str());
    // g_file_set_contents makes no parent folders, so write makes them first (owner-only, 0700);
    // -1 lets the text run to its NUL.
    ASSERT_EQ(g_mkdir_with_parents(folder, 0700), 0);
    ASSERT_TRUE(g_file_set_contents(path_.c_str(), text.c_str(), -1, nullptr));
  }
  std::string read() {
    g_autofree gchar* text = nullptr;
    // A missing or unreadable file reads as "", the same as an empty one.
    if (!g_file_get_contents(path_.c_str(), &text, nullptr, nullptr)) return "";
    return text;
  }
  std::string root_, path_;
};

TEST_F(SettingsFile, MissingFileGivesTheDefaults) { EXPECT_TRUE(load_settings(path_).notify_block_start); }

TEST_F(SettingsFile, UnusableContentLeavesTheDefault) {
  // Three cases that each leave the default true: text that is no key file, a value that is no
  // boolean, and the key under another group.
  for (const char* text : {"not a key file [", "[Notifications]\nBlockStart=maybe\n", "[Other]\nBlockStart=false\n"}) {
    write(text);
    EXPECT_TRUE(load_settings(path_).notify_block_start) << text;
  }
}

TEST_F(SettingsFile, SavedValuesAreReadBackAndTheFolderIsMade) {
  std::string error;
  // No folder exists yet after SetUp, so this first save has to make it.
  ASSERT_TRUE(save_settings(path_, Settings{false}, &error)) << error;
  EXPECT_FALSE(load_settings(path_).notify_block_start);
  ASSERT_TRUE(save_settings(path_, Settings{true}, &error)) << error;
  EXPECT_TRUE(load_settings(path_).notify_block_start);
}

TEST_F(SettingsFile, TheCalendarFolderIsKeptBesideTheOtherSettings) {
  EXPECT_EQ(load_settings(path_).calendar_folder, "");
  Settings settings;
  // The name holds non-ASCII letters, which must come back byte for byte.
  settings.calendar_folder = "/home/ana/Calendars \u00C9t\u00E9";
  ASSERT_TRUE(save_settings(path_, settings, nullptr));
  EXPECT_EQ(load_settings(path_).calendar_folder, settings.calendar_folder);
  EXPECT_NE(read().find("[Calendars]\nFileFolder=/home/ana/Calendars"), std::string::npos) << read();
  // A folder whose name is not UTF-8 is not kept, and the file stays readable.
  settings.calendar_folder = "/home/ana/\xFF";
  settings.notify_block_start = false;
  ASSERT_TRUE(save_settings(path_, settings, nullptr));
  // The bad folder is dropped while the other setting in the same save still reads back.
  EXPECT_EQ(load_settings(path_).calendar_folder, "");
  EXPECT_FALSE(load_settings(path_).notify_block_start);
  // Nor is a name that is no folder's.
  write("[Calendars]\nFileFolder=Calendars\n");
  EXPECT_EQ(load_settings(path_).calendar_folder, "");
}

TEST_F(SettingsFile, SavingKeepsWhatElseTheFileHolds) {
  // A comment, an unknown key in the same group and a whole other group, all of which must
  // survive.
  write("# kept\n[Notifications]\nBlockStart=true\nSound=chime\n\n[Window]\nX=4\n");
  ASSERT_TRUE(save_settings(path_, Settings{false}, nullptr));
  const std::string text = read();
  EXPECT_NE(text.find("# kept"), std::string::npos) << text;
  EXPECT_NE(text.find("BlockStart=false"), std::string::npos) << text;
  EXPECT_NE(text.find("Sound=chime"), std::string::npos) << text;
  EXPECT_NE(text.find("[Window]\nX=4"), std::string::npos) << text;
}

TEST_F(SettingsFile, AFolderThatCannotBeMadeIsReported) {
  // Makes the folder and an empty file at path_.
  write("");
  // The settings file's own path taken as a folder cannot hold a file.
  const std::string inside = path_ + "/settings.ini";
  std::string error;
  EXPECT_FALSE(save_settings(inside, Settings{}, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace dayloft::gtk_shell
