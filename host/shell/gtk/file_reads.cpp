#include "shell/gtk/file_reads.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dayloft::gtk_shell {
namespace {

// Closes the descriptor on every path out.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

FileRead failed(int error) {
  FileRead read;
  read.outcome = FileRead::Outcome::kUnreadable;
  read.problem = g_strerror(error);
  return read;
}

}  // namespace

FileRead read_regular_file(const std::string& path, std::uint64_t limit) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) return failed(errno);
  struct stat status {};
  if (fstat(file.fd, &status) != 0) return failed(errno);
  FileRead read;
  if (!S_ISREG(status.st_mode)) {
    read.outcome = FileRead::Outcome::kNotAFile;
    return read;
  }
  // The size is only a hint for the first allocation: the file may grow (or
  // shrink) while it is read, and the limit holds on what is actually read.
  if (static_cast<std::uint64_t>(status.st_size) > limit) {
    read.outcome = FileRead::Outcome::kTooLarge;
    return read;
  }
  read.text.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return failed(errno);
    }
    if (got == 0) break;
    if (read.text.size() + static_cast<std::uint64_t>(got) > limit) {
      read.text.clear();
      read.text.shrink_to_fit();
      read.outcome = FileRead::Outcome::kTooLarge;
      return read;
    }
    read.text.append(buffer, static_cast<std::size_t>(got));
  }
  read.outcome = FileRead::Outcome::kRead;
  read.identity = FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  return read;
}

}  // namespace dayloft::gtk_shell
