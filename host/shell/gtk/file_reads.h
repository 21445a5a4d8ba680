#pragma once
// How the shell reads a file the user named (a calendar, a plan to restore):
// whole, but never more than a limit, whatever the file's size claims to be,
// and only when it is a regular file. A name the user gives may lead to
// /dev/zero, a FIFO that no one writes, or a file that grows while it is
// read; none of these may hold the app or fill its memory.
#include <cstdint>
#include <optional>
#include <string>

namespace dayloft::gtk_shell {

// Which file was read, links followed: two names of one file (a link, a
// hard link, a path through a linked folder) give the same.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileRead {
  enum class Outcome {
    kRead,        // `text` holds the whole file
    kTooLarge,    // it holds more than the limit (`text` is then empty)
    kNotAFile,    // a folder, a device, a FIFO or a socket
    kUnreadable,  // `problem` says why, in the system's words
  };
  Outcome outcome = Outcome::kUnreadable;
  std::string text;
  std::string problem;
  std::optional<FileIdentity> identity;  // of the file read, when read
};

// Reads the file at `path` (a link is followed) when it is a regular file of
// at most `limit` bytes. Never waits for a writer: the file is opened without
// blocking and refused unless it is a regular file.
FileRead read_regular_file(const std::string& path, std::uint64_t limit);

}  // namespace dayloft::gtk_shell
