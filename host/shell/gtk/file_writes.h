#pragma once
// How the shell writes the user's files: whole, so that a crash at any moment
// leaves the old file or the new one, and private where they hold the plan
// or a calendar's address.
#include <glib.h>

#include <string>
#include <string_view>

namespace dayloft::gtk_shell {

// Replaces `path` with `text`: it goes to a temporary file beside it, is
// flushed to the disk and renamed over it, made with `mode`. False, with
// `error` set, when it could not.
bool write_whole(const std::string& path, std::string_view text, int mode, GError** error);

// Why a write failed, in the system's words ("No space left on device"), for
// messages that name the file themselves: GLib's own message names the
// temporary file the text went to, which the user never chose or sees.
std::string write_failure(const GError* error);

// Replaces `path` whole, readable by the user alone, making its folder (0700)
// first; false with the reason in the system's words when it could not.
bool write_private(const std::string& path, std::string_view text, std::string& reason);

// Takes from `path` any access of others (an older copy, a restore from
// another machine); what the user set for themselves stays. False when it
// cannot be looked at or changed.
bool keep_private(const std::string& path);

}  // namespace dayloft::gtk_shell
