// png_write.cpp - the screen as a PNG file (8-bit RGB, each 6-bit level v as round(v*255/63)),
// and the write-beside-then-rename helper the snapshot files share. The file itself is made by
// libpng in png.so (module.h), loaded with the first snapshot.
#include <unistd.h>

#include <cstdio>

#include "module.h"

namespace platform {

namespace detail {

namespace {

std::string temp_name(const std::string& path) {
  return path + ".part" + std::to_string(static_cast<long>(getpid()));
}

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

}  // namespace

bool write_file_atomic(const std::string& path, const char* data, size_t size) {
  const std::string temp = temp_name(path);
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace detail

bool write_png(const std::string& path) {
  static detail::PngWriter writer = nullptr;
  if (writer == nullptr) {
    std::string reason;
    writer = detail::png_writer(reason);
    if (writer == nullptr) {
      std::fprintf(stderr, "cannot write PNG files (the PNG module: %s)\n", reason.c_str());
      return false;
    }
  }
  const detail::Screen& s = detail::screen();
  uint8_t rgb[16][3];
  for (int a = 0; a < 16; ++a) {
    for (int k = 0; k < 3; ++k) rgb[a][k] = detail::level8(s.palette[a][k]);
  }
  for (int y = 0; y < screen_h_px; ++y) {
    for (int x = 0; x < screen_w_px; ++x) {
      const uint8_t* c = rgb[s.px[y][x] & 15];
      detail::rgb_rows[y][x][0] = c[0];
      detail::rgb_rows[y][x][1] = c[1];
      detail::rgb_rows[y][x][2] = c[2];
    }
  }
  const std::string temp = detail::temp_name(path);
  if (!writer(temp.c_str(), &detail::rgb_rows[0][0][0], screen_w_px, screen_h_px) ||
      std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
