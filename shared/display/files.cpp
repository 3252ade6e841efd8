// files.cpp - replace_file: a file the user names, written through a temporary file renamed
// over it, or in place where it is no regular file (see files.h). POSIX calls only.
#include "display/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <string>

namespace display {

namespace {

// The signals of a write in progress. A signal that would end the program (SIGTERM, SIGINT,
// SIGHUP where they are not caught or ignored) removes the hidden temporary file first, then
// ends the program as it would have; SIGXFSZ and SIGPIPE are ignored, so that a write beyond a
// file-size limit fails with EFBIG as a full disk fails, and one to a FIFO whose reader went
// fails with EPIPE. The name is set and cleared with those signals blocked, so no signal finds
// it half written.
constexpr int ending_signals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int quiet_signals[] = {SIGXFSZ, SIGPIPE};
char temp_being_written[PATH_MAX];
volatile sig_atomic_t temp_pending = 0;

extern "C" void remove_temp_and_end(int sig) {
  if (temp_pending != 0) ::unlink(temp_being_written);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

class WriteGuard {
 public:
  WriteGuard() {
    sigemptyset(&ending_);
    for (int i = 0; i < 3; ++i) {
      sigaddset(&ending_, ending_signals[i]);
      struct sigaction now {};
      installed_[i] = ::sigaction(ending_signals[i], nullptr, &old_[i]) == 0 &&
                      (old_[i].sa_flags & SA_SIGINFO) == 0 && old_[i].sa_handler == SIG_DFL;
      if (!installed_[i]) continue;
      now.sa_handler = remove_temp_and_end;
      sigemptyset(&now.sa_mask);
      ::sigaction(ending_signals[i], &now, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (int i = 0; i < 2; ++i) ::sigaction(quiet_signals[i], &ignore, &old_quiet_[i]);
  }
  ~WriteGuard() {
    for (int i = 0; i < 3; ++i) {
      if (installed_[i]) ::sigaction(ending_signals[i], &old_[i], nullptr);
    }
    for (int i = 0; i < 2; ++i) ::sigaction(quiet_signals[i], &old_quiet_[i], nullptr);
  }
  WriteGuard(const WriteGuard&) = delete;
  WriteGuard& operator=(const WriteGuard&) = delete;

  // mkstemp on the template, which becomes the file a signal removes. The descriptor or -1.
  int create(const std::string& name_template) {
    if (name_template.size() >= sizeof temp_being_written) {
      errno = ENAMETOOLONG;
      return -1;
    }
    block();
    std::memcpy(temp_being_written, name_template.c_str(), name_template.size() + 1);
    const int fd = ::mkostemp(temp_being_written, O_CLOEXEC);
    const int err = errno;
    temp_pending = fd >= 0 ? 1 : 0;
    unblock();
    errno = err;
    return fd;
  }
  // Renames the file over path (keep) or removes it; 0 or the errno of the rename.
  int finish(const std::string& path, bool keep) {
    block();
    int err = 0;
    if (keep && ::rename(temp_being_written, path.c_str()) != 0) err = errno;
    if (!keep || err != 0) ::unlink(temp_being_written);
    temp_pending = 0;
    unblock();
    return err;
  }

 private:
  void block() { ::sigprocmask(SIG_BLOCK, &ending_, &before_); }
  void unblock() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

  sigset_t ending_;
  sigset_t before_;
  struct sigaction old_[3];
  bool installed_[3];
  struct sigaction old_quiet_[2];
};

// The file named once symbolic links are followed: a relative link from the folder of the
// link, at most 40 links deep (ELOOP). A name that is no link (or does not exist) is itself.
int follow_links(const std::string& named, std::string& path) {
  path = named;
  for (int links = 0;; ++links) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    if (links == 40) return ELOOP;
    std::string target(PATH_MAX, '\0');
    const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
    if (size < 0) return errno;
    if (static_cast<size_t>(size) >= target.size()) return ENAMETOOLONG;
    target.resize(static_cast<size_t>(size));
    if (target.empty()) return ENOENT;
    const size_t slash = path.rfind('/');
    if (target[0] != '/' && slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    path = target;
  }
}

// A terminal, a device or a FIFO: opened without waiting for a reader (ENXIO when a FIFO has
// none), then written as usual, waiting while the reader is slow.
int write_in_place(const std::string& path, FileContent write, void* context) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
  if (err == 0) err = write(context, fd);
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

}  // namespace

int write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += done;
    size -= static_cast<size_t>(done);
  }
  return 0;
}

int replace_file(const std::string& named, FileContent write, void* context) {
  std::string path;
  if (int err = follow_links(named, path)) return err;
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return EISDIR;

  const mode_t mask = ::umask(0);
  ::umask(mask);
  mode_t mode = 0666 & ~mask;
  WriteGuard guard;
  struct stat target;
  if (::stat(path.c_str(), &target) == 0) {
    if (S_ISDIR(target.st_mode)) return EISDIR;
    if (!S_ISREG(target.st_mode)) return write_in_place(path, write, context);
    // An existing file the user may not write is not replaced; its mode is kept.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    mode = target.st_mode & 07777;
  } else if (errno != ENOENT) {
    return errno;
  }

  const int fd = guard.create(folder + "/." + base + ".XXXXXX");
  if (fd < 0) return errno;
  int err = ::fchmod(fd, mode) != 0 ? errno : 0;
  if (err == 0) err = write(context, fd);
  if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  const int rename_err = guard.finish(path, err == 0);
  return err != 0 ? err : rename_err;
}

int replace_file(const std::string& path, std::string_view text) {
  return replace_file(path, [&](int fd) { return write_all(fd, text.data(), text.size()); });
}

}  // namespace display
