// png_write.cpp - the screen as a PNG (8-bit RGB, each 6-bit level v as round(v*255/63)) and
// the snapshot files, written by the one writer of named files (platform_files.h): a
// temporary file beside the target, renamed over it once complete (a screenshot's name is
// taken only when no file has it). The PNG itself is made by libpng in png.so (module.h),
// loaded with the first snapshot.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "module.h"
#include "platform_files.h"

namespace platform {

namespace detail {

namespace {

uint8_t rgb_rows[screen_h_px][screen_w_px][3];

// The PNG encoder: png.so, loaded with the first snapshot; linked in where there are no shared
// objects (WebAssembly).
PngEncoder png_encoder(std::string& reason) {
#ifdef __EMSCRIPTEN__
  (void)reason;
  return vlm_png_encode;
#else
  return reinterpret_cast<PngEncoder>(module_symbol(png_module_file, png_module_entry, reason));
#endif
}

}  // namespace

}  // namespace detail

bool png_bytes(std::string& png, std::string& reason) {
  using namespace detail;
  static PngEncoder encoder = nullptr;
  if (encoder == nullptr) {
    std::string why;
    encoder = png_encoder(why);
    if (encoder == nullptr) {
      reason = "cannot write PNG files (the PNG module: " + why + ")";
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
  void* bytes = nullptr;
  size_t size = 0;
  if (!encoder(&rgb_rows[0][0][0], screen_w_px, screen_h_px, &bytes, &size)) {
    reason = "the PNG could not be made";
    return false;
  }
  png.assign(static_cast<const char*>(bytes), size);
  std::free(bytes);
  return true;
}

bool write_png(const std::string& path, std::string& reason) {
  std::string png;
  if (!png_bytes(png, reason)) return false;
  FileError e;
  if (!write_file(path, png, e)) reason = e.reason;
  return e.code == 0;
}

bool write_text_dump(const std::string& path, std::string& reason) {
  FileError e;
  if (!write_file(path, text_dump(), e)) reason = e.reason;
  return e.code == 0;
}

std::string write_screenshot(const std::string& program) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string png, reason;
  if (!png_bytes(png, reason)) {
    errno = EIO;
    return "";
  }
  OutFile f;
  f.naming = Naming::fresh;
  FileError e;
  if (!open_file(program + "-" + stamp + ".png", f, e)) {
    errno = e.code;
    return "";
  }
  if (!write_data(f, png.data(), png.size(), e)) {
    discard_file(f);
    errno = e.code;
    return "";
  }
  if (!finish_file(f, e)) {
    errno = e.code;
    return "";
  }
  return f.name;
}

}  // namespace platform
