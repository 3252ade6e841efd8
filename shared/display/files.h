// files.h - writing a file the user names (a data file, the output or the plot of vlmcalc), the
// one way every program writes one. Standard headers only: no screen, no platform, so the
// batch calculator uses it as the dialogues do.
//
// replace_file(path, write) - the file path with the content write(fd) puts on fd; 0 or the
// errno of the failure.
//   - a symbolic link is followed (links to links too, relative ones from the link's folder):
//     the file it names is written and the link stays; a dangling link creates the file it
//     names, as a shell redirection does;
//   - a regular file, or a new one, is written to a temporary file of a unique name beside it
//     (mkstemp), synced and renamed over it, so a failure never leaves a partial file nor
//     touches the old one; the temporary file is removed on every failure, and by a SIGTERM,
//     SIGINT or SIGHUP that would end the program meanwhile (SIGXFSZ is ignored while it is
//     written, so a file-size limit fails the write as a full disk does). An existing file
//     keeps its mode (a new one gets 0666 less the umask); one the user may not write is not
//     replaced (EACCES);
//   - a folder is refused (EISDIR), as is a name that ends in a folder separator;
//   - anything else (a terminal, /dev/null, /dev/stdout, a FIFO) is written in place, never
//     replaced. A FIFO is opened without waiting, so that one with no reader fails with ENXIO
//     instead of hanging; the writing itself then waits as usual.
// write(fd) returns 0 or an errno; it may write in pieces (write_all).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace display {

using FileContent = int (*)(void* context, int fd);
int replace_file(const std::string& path, FileContent write, void* context);

template <class Write, class = std::enable_if_t<std::is_invocable_r_v<int, Write&, int>>>
int replace_file(const std::string& path, Write&& write) {
  using W = std::remove_reference_t<Write>;
  return replace_file(
      path, [](void* c, int fd) { return (*static_cast<W*>(c))(fd); },
      const_cast<void*>(static_cast<const void*>(&write)));
}

// The file path holding exactly text.
int replace_file(const std::string& path, std::string_view text);

// Writes all of data to fd, retrying short and interrupted writes. 0 or the errno.
int write_all(int fd, const char* data, size_t size);

}  // namespace display
