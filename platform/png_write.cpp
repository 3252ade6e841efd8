// png_write.cpp - the screen as a PNG file (8-bit RGB, each 6-bit level v as round(v*255/63)),
// and how the snapshot files reach the disk: through a temporary file of a unique name beside
// the target, renamed over it once complete (a screenshot's name is taken only when no file
// has it). The PNG itself is made by libpng in png.so (module.h), loaded with the first
// snapshot.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "module.h"

namespace platform {

namespace detail {

namespace {

uint8_t rgb_rows[screen_h_px][screen_w_px][3];

// The PNG writer: png.so, loaded with the first snapshot; linked in where there are no shared
// objects (WebAssembly).
PngWriter png_writer(std::string& reason) {
#ifdef __EMSCRIPTEN__
  (void)reason;
  return vlm_png_write;
#else
  return reinterpret_cast<PngWriter>(module_symbol(png_module_file, png_module_entry, reason));
#endif
}

// Writes all of data to fd, retrying short writes. False with errno set.
bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t done = ::write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += done;
    size -= static_cast<size_t>(done);
  }
  return true;
}

// A new file for the content of path, in path's folder: mkstemp makes the name unique and
// creates the file with O_EXCL, so that no file, and no symbolic link another user planted,
// is ever opened in its place. The mode is that of a file the user creates (0666 less the
// umask). The descriptor, or -1 with errno set.
int create_temp_beside(const std::string& path, std::string& temp) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  temp = (slash == std::string::npos ? std::string() : folder) + "." + base + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  return fd;
}

// The screen in rgb_rows, then the PNG written to fd.
bool encode_png(int fd) {
  static PngWriter writer = nullptr;
  if (writer == nullptr) {
    std::string reason;
    writer = png_writer(reason);
    if (writer == nullptr) {
      report("cannot write PNG files (the PNG module: %s)", reason.c_str());
      return false;
    }
  }
  const Screen& s = screen();
  uint8_t rgb[16][3];
  for (int a = 0; a < 16; ++a) {
    for (int k = 0; k < 3; ++k) rgb[a][k] = level8(s.palette[a][k]);
  }
  for (int y = 0; y < screen_h_px; ++y) {
    for (int x = 0; x < screen_w_px; ++x) {
      const uint8_t* c = rgb[s.px[y][x] & 15];
      rgb_rows[y][x][0] = c[0];
      rgb_rows[y][x][1] = c[1];
      rgb_rows[y][x][2] = c[2];
    }
  }
  return writer(fd, &rgb_rows[0][0][0], screen_w_px, screen_h_px);
}

// A new temporary file beside path (its name in temp), written by write(fd) and closed; on
// any failure it is removed and errno says why.
template <class Write>
bool write_closed_temp(const std::string& path, std::string& temp, Write&& write) {
  const int fd = create_temp_beside(path, temp);
  if (fd < 0) return false;
  bool ok = write(fd);
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    errno = err;
  }
  return ok;
}

// The temporary file written, then renamed over path; on any failure the temporary file is
// removed and path is untouched.
template <class Write>
bool write_through_temp(const std::string& path, Write&& write) {
  std::string temp;
  if (!write_closed_temp(path, temp, write)) return false;
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    errno = err;
    return false;
  }
  return true;
}

}  // namespace

bool write_file_atomic(const std::string& path, const char* data, size_t size) {
  return write_through_temp(path, [&](int fd) { return write_all(fd, data, size); });
}

}  // namespace detail

bool write_png(const std::string& path) {
  return detail::write_through_temp(path, detail::encode_png);
}

bool write_png_to(int fd) { return detail::encode_png(fd); }

std::string write_screenshot(const std::string& program) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = program + "-" + stamp;
  std::string temp;
  if (!detail::write_closed_temp(base + ".png", temp, detail::encode_png)) return "";
  bool ok = true;
  int err = 0;
  std::string taken;
  for (int n = 1; ok && n <= 99 && taken.empty(); ++n) {
    const std::string name = n == 1 ? base + ".png" : base + "-" + std::to_string(n) + ".png";
    // A link fails when the name exists (a file, or a link of anyone's): nothing is replaced.
    // The web page offers the files renamed into place and shares them with no other user: there
    // the name is taken by the rename below.
#ifdef __EMSCRIPTEN__
    const bool linked = false;
    errno = ENOSYS;
#else
    const bool linked = ::link(temp.c_str(), name.c_str()) == 0;
#endif
    if (linked) {
      taken = name;
    } else if (errno != EEXIST) {
      // A file system without links: the name is taken if no file has it now.
      struct stat st;
      if (::lstat(name.c_str(), &st) == 0) continue;
      if (::rename(temp.c_str(), name.c_str()) == 0) return name;
      ok = false;
      err = errno;
    }
  }
  if (ok && taken.empty()) err = EEXIST;
  ::unlink(temp.c_str());
  errno = err;
  return taken;
}

}  // namespace platform
