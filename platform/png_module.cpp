// png_module.cpp - png.so (module.h): a PNG file of 8-bit RGB rows by libpng's simple API.
// Only this module links libpng, so only a process that writes a snapshot maps it.
#include <png.h>

#include <cstdio>
#include <type_traits>

#include "module.h"

// The file is written through stdio, as png_image_write_to_file does, and is whole only when
// every byte reached it: a failed flush or close fails the write.
extern "C" __attribute__((visibility("default"))) bool vlm_png_write(const char* path,
                                                                     const uint8_t* rgb, int width,
                                                                     int height) {
  static_assert(std::is_same_v<decltype(&vlm_png_write), platform::detail::PngWriter>);
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const bool encoded = png_image_write_to_stdio(&image, f, 0, rgb, 0, nullptr) != 0;
  png_image_free(&image);
  const bool flushed = std::fflush(f) == 0 && std::ferror(f) == 0;
  return std::fclose(f) == 0 && encoded && flushed;
}
