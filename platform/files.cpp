// files.cpp - the one writer of the files a user or a script names (platform_files.h): the name
// followed component by component from a folder descriptor, with the protected-symlinks rule
// applied to every link met; a temporary file beside the target, renamed over it; FIFOs and
// devices in place with a bounded wait; the temporary files a signal or the exit removes.
// POSIX calls only.
//
// Index: [SECTION] Temporary files a signal removes  [SECTION] Following the name
//        [SECTION] Opening, writing, finishing  [SECTION] Hand-over
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/vfs.h>
#endif
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform_files.h"
#include "printable.h"

namespace platform {

namespace {

// [SECTION] Temporary files a signal removes
//
// Each open temporary file has a slot: its folder's descriptor and its name, and the process
// that made it (a forked child that ends removes nothing of its parent's). The slots are
// filled and emptied with the signals blocked, so that no handler finds one half written. A
// handler is installed for each catchable signal that would end the program, where the program
// has none of its own; it removes the temporary files, then the signal ends the program as it
// would have. SIGPIPE and SIGXFSZ are ignored while any file is open.

constexpr int max_slots = 8;
struct Slot {
  volatile sig_atomic_t used;
  pid_t owner;
  int folder;
  char name[NAME_MAX + 1];
};
Slot slots[max_slots];
int open_files = 0;  // files open (temporary or in place), for SIGPIPE and SIGXFSZ
struct sigaction pipe_before, xfsz_before;

constexpr int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,
                                  SIGBUS,  SIGFPE,  SIGUSR1,   SIGSEGV, SIGUSR2, SIGALRM,
                                  SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS};

void remove_temporaries() {
  const pid_t self = ::getpid();
  for (Slot& s : slots) {
    if (s.used != 0 && s.owner == self) ::unlinkat(s.folder, s.name, 0);
  }
}

extern "C" void remove_temporaries_and_end(int sig) {
  const int saved = errno;
  remove_temporaries();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
  errno = saved;
}

extern "C" void remove_temporaries_at_exit() { remove_temporaries(); }

// Installs the handler for each ending signal whose disposition is the default (again, where
// the program set the default back since).
void install_handlers() {
  static bool at_exit = false;
  if (!at_exit) {
    at_exit = true;
    std::atexit(remove_temporaries_at_exit);
  }
  for (int sig : ending_signals) {
    struct sigaction before {};
    if (::sigaction(sig, nullptr, &before) != 0) continue;
    if ((before.sa_flags & SA_SIGINFO) != 0 || before.sa_handler != SIG_DFL) continue;
    struct sigaction now {};
    now.sa_handler = remove_temporaries_and_end;
    sigemptyset(&now.sa_mask);
    ::sigaction(sig, &now, nullptr);
  }
}

class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t before_;
};

// A file opened: SIGPIPE and SIGXFSZ are ignored from the first until the last is closed.
void file_opened() {
  if (open_files++ > 0) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &pipe_before);
  ::sigaction(SIGXFSZ, &ignore, &xfsz_before);
}

void file_closed() {
  if (--open_files > 0) return;
  ::sigaction(SIGPIPE, &pipe_before, nullptr);
  ::sigaction(SIGXFSZ, &xfsz_before, nullptr);
}

int take_slot(int folder, const std::string& name) {
  install_handlers();
  SignalsBlocked blocked;
  for (int i = 0; i < max_slots; ++i) {
    Slot& s = slots[i];
    if (s.used != 0) continue;
    s.owner = ::getpid();
    s.folder = folder;
    std::memcpy(s.name, name.c_str(), name.size() + 1);
    s.used = 1;
    return i;
  }
  return -1;
}

void free_slot(int& slot) {
  if (slot < 0) return;
  SignalsBlocked blocked;
  slots[slot].used = 0;
  slot = -1;
}

// [SECTION] Following the name

bool fail(FileError& e, int code, const std::string& why = "") {
  e.code = code;
  e.reason = std::strerror(code);
  if (!why.empty()) e.reason += " (" + why + ")";
  return false;
}

// Folders are held by descriptors that only name them (O_PATH), and rights are judged as the
// effective user's. The WebAssembly build's file system knows neither: a folder opened to be
// read, rights as they are.
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)
constexpr int folder_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
constexpr int access_flags = AT_EACCESS;
#else
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int access_flags = 0;
#endif

void close_folder(OutFile& f) {
  if (f.folder >= 0) ::close(f.folder);
  f.folder = -1;
}

// The components of a path, last first (so the next one is at the back).
void push_components(std::string_view path, std::vector<std::string>& pending) {
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > at) parts.emplace_back(path.substr(at, slash - at));
    at = slash + 1;
  }
  pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

// The kernel's protected-symlinks rule: a link in a sticky folder that others may write to is
// followed only by its owner, or when the folder's owner owns it.
bool may_follow(int folder, const struct stat& link) {
  struct stat dir;
  if (::fstat(folder, &dir) != 0) return false;
  const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == dir.st_uid;
}

// True when folder is on /proc, whose links (/proc/self/fd/1, where /dev/stdout leads) name
// open descriptors rather than paths: the kernel alone can follow them.
bool on_proc(int folder) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  struct statfs fs;
  return ::fstatfs(folder, &fs) == 0 && fs.f_type == 0x9fa0;  // PROC_SUPER_MAGIC
#else
  (void)folder;
  return false;
#endif
}

bool descend(OutFile& f, const char* part, FileError& e) {
  const int next = ::openat(f.folder, part, folder_flags);
  if (next < 0) return fail(e, errno);
  close_folder(f);
  f.folder = next;
  return true;
}

// Follows path as locate_file does; with folder_only, its last component is taken as the name
// without a look at what has it (a fresh name, which never follows a link).
bool locate(const std::string& path, OutFile& f, FileError& e, bool folder_only) {
  close_folder(f);
  f.name.clear();
  f.in_place = f.exists = f.descriptor = false;
  if (path.empty()) return fail(e, ENOENT);
  std::vector<std::string> pending;
  push_components(path, pending);
  bool ends_in_folder = path.back() == '/';
  f.folder = ::open(path[0] == '/' ? "/" : ".", folder_flags);
  if (f.folder < 0) return fail(e, errno);
  int links = 0;
  while (!pending.empty()) {
    const std::string part = pending.back();
    pending.pop_back();
    const bool last = pending.empty();
    if (part == "." || part == "..") {
      if (last) return fail(e, EISDIR);
      if (part == "." || descend(f, "..", e)) continue;
      return false;
    }
    if (last && folder_only) {
      if (ends_in_folder) return fail(e, EISDIR);
      f.name = part;
      break;
    }
    struct stat st;
    if (::fstatat(f.folder, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT || !last) return fail(e, errno);
      if (ends_in_folder) return fail(e, EISDIR);
      f.name = part;  // a new file
      break;
    }
    if (S_ISLNK(st.st_mode) && last && on_proc(f.folder)) {
      // A descriptor of this process (/dev/stdout): written in place, where it leads.
      struct stat to;
      if (::fstatat(f.folder, part.c_str(), &to, 0) != 0) return fail(e, errno);
      if (S_ISDIR(to.st_mode)) return fail(e, EISDIR);
      f.name = part;
      f.exists = f.in_place = f.descriptor = true;
      f.device = to.st_dev;
      f.inode = to.st_ino;
      return true;
    }
    if (S_ISLNK(st.st_mode)) {
      if (!may_follow(f.folder, st)) {
        return fail(e, EACCES,
                    "the link " + printable(part) +
                        " is another user's, in a folder that every user may write to: it is " +
                        "not followed");
      }
      if (++links > 40) return fail(e, ELOOP);
      std::string target(PATH_MAX, '\0');
      const ssize_t size = ::readlinkat(f.folder, part.c_str(), target.data(), target.size());
      if (size < 0) return fail(e, errno);
      if (static_cast<size_t>(size) >= target.size()) return fail(e, ENAMETOOLONG);
      target.resize(static_cast<size_t>(size));
      if (target.empty()) return fail(e, ENOENT);
      if (last && target.back() == '/') ends_in_folder = true;
      push_components(target, pending);
      if (target[0] == '/') {
        close_folder(f);
        f.folder = ::open("/", folder_flags);
        if (f.folder < 0) return fail(e, errno);
      }
      if (pending.empty()) return fail(e, EISDIR);  // a link to "/"
      continue;
    }
    if (!last) {
      if (!descend(f, part.c_str(), e)) return false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) return fail(e, EISDIR);
    if (ends_in_folder) return fail(e, ENOTDIR);
    f.name = part;
    f.exists = true;
    f.in_place = !S_ISREG(st.st_mode);
    f.device = st.st_dev;
    f.inode = st.st_ino;
    return true;
  }
  if (f.name.empty()) return fail(e, EISDIR);  // the name was a folder only ("/", "a/b/..")
  struct stat dir;
  if (::fstat(f.folder, &dir) != 0) return fail(e, errno);
  f.device = dir.st_dev;
  f.inode = dir.st_ino;
  return true;
}

}  // namespace

bool locate_file(const std::string& path, OutFile& f, FileError& e) {
  return locate(path, f, e, f.naming == Naming::fresh);
}

bool same_file(const OutFile& a, const OutFile& b) {
  if (a.device != b.device || a.inode != b.inode) return false;
  return a.exists ? b.exists : (!b.exists && a.name == b.name);
}

// [SECTION] Opening, writing, finishing

namespace {

// A hidden name beside the target: "." + its name (shortened to fit) + "." + six characters.
std::string temporary_name(const std::string& name, unsigned attempt) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long x = static_cast<unsigned long long>(now.tv_nsec) ^
                         (static_cast<unsigned long long>(::getpid()) << 32) ^
                         (static_cast<unsigned long long>(attempt) * 0x9E3779B97F4A7C15ull);
  std::string suffix = ".";
  for (int i = 0; i < 6; ++i) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 29;
    suffix += letters[x % (sizeof letters - 1)];
  }
  const size_t room = NAME_MAX - 1 - suffix.size();
  return "." + name.substr(0, room) + suffix;
}

// Waits until fd takes more, for at most limit_ms; false when it took nothing meanwhile.
bool wait_writable(int fd, int limit_ms) {
  struct pollfd p {
    fd, POLLOUT, 0
  };
  for (;;) {
    const int n = ::poll(&p, 1, limit_ms);
    if (n > 0) return true;  // writable, or an error the next write reports
    if (n == 0) return false;
    if (errno != EINTR) return true;
  }
}

bool write_all(int fd, const char* data, size_t size, int wait_limit_ms, FileError& e) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (wait_writable(fd, wait_limit_ms)) continue;
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", wait_limit_ms / 1000.0);
        return fail(e, EAGAIN, std::string("nothing was read for ") + limit + " s");
      }
      return fail(e, errno);
    }
    data += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

bool open_in_place(OutFile& f, FileError& e) {
  // A descriptor's link is followed by the kernel; a regular file there (standard output sent
  // to a file) is appended to, as the descriptor itself would write it.
  struct stat to;
  const bool to_file =
      f.descriptor && ::fstatat(f.folder, f.name.c_str(), &to, 0) == 0 && S_ISREG(to.st_mode);
  f.fd = ::openat(f.folder, f.name.c_str(),
                  O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (f.descriptor ? 0 : O_NOFOLLOW) |
                      (to_file ? O_APPEND : 0));
  if (f.fd < 0) {
    return errno == ENXIO ? fail(e, ENXIO, "a FIFO that no program reads") : fail(e, errno);
  }
  struct stat st;
  if (::fstat(f.fd, &st) != 0 || (S_ISREG(st.st_mode) && !f.descriptor) || S_ISDIR(st.st_mode)) {
    // The name changed meanwhile: it is no longer the device it was.
    ::close(f.fd);
    f.fd = -1;
    return fail(e, EAGAIN, "the file changed while it was opened");
  }
  file_opened();
  return true;
}

bool open_temporary(OutFile& f, FileError& e) {
  mode_t mode = 0;
  struct stat old {};
  if (f.exists) {
    // An existing file the user may not write is not replaced; its mode is kept.
    if (::fstatat(f.folder, f.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) return fail(e, errno);
    if (::faccessat(f.folder, f.name.c_str(), W_OK, access_flags) != 0) return fail(e, errno);
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = temporary_name(f.name, attempt);
    // Created and given its slot with the signals held back: no signal finds the file without
    // a slot, nor a slot naming a file that is not this one.
    int fd = -1, slot = -1, err = 0;
    {
      SignalsBlocked blocked;
      fd = ::openat(f.folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
      err = errno;
      if (fd >= 0) slot = take_slot(f.folder, temp);
      if (fd >= 0 && slot < 0) {
        ::close(fd);
        ::unlinkat(f.folder, temp.c_str(), 0);
        return fail(e, EMFILE, "too many files written at once");
      }
    }
    if (fd < 0) {
      if (err == EEXIST) continue;
      return fail(e, err);
    }
    f.fd = fd;
    f.temp = temp;
    f.slot = slot;
    file_opened();
    // Owner and group as the old file's where the system allows it (before the mode, which a
    // change of owner may clear), then the mode.
    if (f.exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
      if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    if (::fchmod(fd, mode) != 0) {
      const int err = errno;
      discard_file(f);
      return fail(e, err);
    }
    return true;
  }
  return fail(e, EEXIST);
}

// Gives the finished temporary file the first free name of NAME.EXT, NAME-2.EXT, ...
bool take_fresh_name(OutFile& f, FileError& e) {
  const size_t dot = f.name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? f.name : f.name.substr(0, dot);
  const std::string extension = stem.size() == f.name.size() ? "" : f.name.substr(dot);
  for (int n = 1; n <= 99; ++n) {
    const std::string name = n == 1 ? f.name : stem + "-" + std::to_string(n) + extension;
    // A link fails where the name exists (a file, or a link of anyone's): nothing is replaced.
    if (::linkat(f.folder, f.temp.c_str(), f.folder, name.c_str(), 0) == 0) {
      ::unlinkat(f.folder, f.temp.c_str(), 0);
      f.name = name;
      return true;
    }
    if (errno == EEXIST) continue;
    // A file system without links: the name is taken if no file has it now.
    struct stat st;
    if (::fstatat(f.folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
    if (::renameat(f.folder, f.temp.c_str(), f.folder, name.c_str()) == 0) {
      f.name = name;
      return true;
    }
    return fail(e, errno);
  }
  return fail(e, EEXIST, "every name of this second is taken");
}

}  // namespace

bool open_file(OutFile& f, FileError& e) {
  if (f.folder < 0) return fail(e, EBADF, "the file was not located");
  return f.in_place ? open_in_place(f, e) : open_temporary(f, e);
}

bool open_file(const std::string& path, OutFile& f, FileError& e) {
  return locate_file(path, f, e) && open_file(f, e);
}

bool write_data(OutFile& f, const void* data, size_t size, FileError& e) {
  if (f.fd < 0) return fail(e, EBADF);
  return write_all(f.fd, static_cast<const char*>(data), size, f.wait_limit_ms, e);
}

bool ready_file(OutFile& f, FileError& e) {
  if (f.fd < 0) {
    discard_file(f);
    return fail(e, EBADF, "the file was not opened");
  }
  bool ok = true;
  if (!f.in_place && ::fsync(f.fd) != 0 && errno != EINVAL) ok = fail(e, errno);
  if (::close(f.fd) != 0 && ok) ok = fail(e, errno);
  f.fd = -1;
  file_closed();
  if (!ok) {
    discard_file(f);
    return false;
  }
  f.ready = true;
  return true;
}

bool finish_file(OutFile& f, FileError& e) {
  if (f.fd >= 0 && !ready_file(f, e)) return false;
  if (!f.ready) {
    discard_file(f);
    return fail(e, EBADF, "the file was not opened");
  }
  bool ok = true;
  if (!f.in_place) {
    if (f.naming == Naming::fresh) {
      ok = take_fresh_name(f, e);
    } else if (::renameat(f.folder, f.temp.c_str(), f.folder, f.name.c_str()) != 0) {
      ok = fail(e, errno);
    }
    if (ok) f.temp.clear();
  }
  discard_file(f);  // what is left: a temporary file not renamed, the slot, the folder
  return ok;
}

void discard_file(OutFile& f) {
  if (f.fd >= 0) {
    ::close(f.fd);
    f.fd = -1;
    file_closed();
  }
  if (!f.temp.empty()) ::unlinkat(f.folder, f.temp.c_str(), 0);
  free_slot(f.slot);
  f.temp.clear();
  f.ready = false;
  close_folder(f);
}

bool write_file(const std::string& path, std::string_view content, FileError& e) {
  OutFile f;
  if (!open_file(path, f, e)) return false;
  if (!write_data(f, content.data(), content.size(), e)) {
    discard_file(f);
    return false;
  }
  return finish_file(f, e);
}

bool write_descriptor(int fd, const void* data, size_t size, FileError& e) {
  file_opened();
  const bool ok = write_all(fd, static_cast<const char*>(data), size, -1, e);
  file_closed();
  return ok;
}

// [SECTION] Hand-over: "fd folder in_place slot-less temp\nname"; the descriptors stay open
// across the start (their close-on-exec flag cleared), the slot is the started program's.

std::string handover_text(OutFile& f) {
  for (int fd : {f.fd, f.folder}) {
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
  }
  return std::to_string(f.fd) + " " + std::to_string(f.folder) + " " + (f.in_place ? "1" : "0") +
         " " + std::to_string(static_cast<int>(f.naming)) + " " + f.temp + "\n" + f.name;
}

bool take_over(const std::string& text, OutFile& f) {
  int fd = -1, folder = -1, in_place = 0, naming = 0, used = 0;
  if (std::sscanf(text.c_str(), "%d %d %d %d %n", &fd, &folder, &in_place, &naming, &used) != 4) {
    return false;
  }
  const size_t line_end = text.find('\n', static_cast<size_t>(used));
  if (line_end == std::string::npos || fd < 0 || folder < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || ::fstat(folder, &st) != 0) return false;
  f.fd = fd;
  f.folder = folder;
  f.in_place = in_place != 0;
  f.naming = naming == 0 ? Naming::replace : Naming::fresh;
  f.temp = text.substr(static_cast<size_t>(used), line_end - static_cast<size_t>(used));
  f.name = text.substr(line_end + 1);
  for (int d : {fd, folder}) {
    const int flags = ::fcntl(d, F_GETFD);
    if (flags >= 0) ::fcntl(d, F_SETFD, flags | FD_CLOEXEC);
  }
  if (!f.in_place) {
    f.slot = take_slot(folder, f.temp);
    if (f.slot < 0) return false;
  }
  file_opened();
  return true;
}

}  // namespace platform
