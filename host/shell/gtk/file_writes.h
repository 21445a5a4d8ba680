#pragma once
// How the shell writes files: whole, so that a crash at any moment leaves the
// old file or the new one, and private where they hold the plan or a
// calendar's address. Each write goes to a temporary file of the app's own
// name beside the file (core/backups.h kTemporaryFileTemplate), short
// whatever the file's name is, and is flushed and renamed over it; the folder
// is flushed after the rename.
#include <glib.h>

#include <string>
#include <string_view>

namespace dayloft::gtk_shell {

// Replaces the file the user named `path` with `text`. When `path` is a
// symbolic link, the file it leads to is written and the link stays a link.
// An existing file keeps its mode (and its owner where the system lets it);
// a new one is made with `mode` under the umask. False, with `error` set (in
// G_FILE_ERROR, the message in the system's words), when it could not.
bool write_whole(const std::string& path, std::string_view text, int mode, GError** error);

// Why a write failed, in the system's words ("No space left on device"), for
// messages that name the file themselves.
std::string write_failure(const GError* error);

// Replaces `path` whole (the name itself, even a link), readable by the user
// alone (0600 under the umask, whatever the old file's mode), making its
// folder (0700) first; false with the reason in the system's words when it
// could not.
bool write_private(const std::string& path, std::string_view text, std::string& reason);

// Takes from `path` any access of others (an older copy, a restore from
// another machine); what the user set for themselves stays. False when it
// cannot be looked at or changed.
bool keep_private(const std::string& path);

}  // namespace dayloft::gtk_shell
