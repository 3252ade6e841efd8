// png_module.cpp - png.so (module.h): a PNG of 8-bit RGB rows in memory, by libpng's simple
// API writing into a memory stream. Only this module links libpng, so only a process that
// writes a snapshot maps it.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "module.h"

extern "C" __attribute__((visibility("default"))) bool vlm_png_encode(const uint8_t* rgb, int width,
                                                                      int height, void** png,
                                                                      size_t* size) {
  static_assert(std::is_same_v<decltype(&vlm_png_encode), platform::detail::PngEncoder>);
  char* bytes = nullptr;
  size_t length = 0;
  FILE* f = open_memstream(&bytes, &length);
  if (f == nullptr) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const bool encoded = png_image_write_to_stdio(&image, f, 0, rgb, 0, nullptr) != 0;
  png_image_free(&image);
  const bool closed = std::fclose(f) == 0;
  if (!encoded || !closed) {
    std::free(bytes);
    return false;
  }
  *png = bytes;
  *size = length;
  return true;
}
