// png_module.cpp - png.so (module.h): a PNG file of 8-bit RGB rows by libpng's simple API.
// Only this module links libpng, so only a process that writes a snapshot maps it.
#include <png.h>

#include <type_traits>

#include "module.h"

extern "C" __attribute__((visibility("default"))) bool vlm_png_write(const char* path,
                                                                     const uint8_t* rgb, int width,
                                                                     int height) {
  static_assert(std::is_same_v<decltype(&vlm_png_write), platform::detail::PngWriter>);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const bool written = png_image_write_to_file(&image, path, 0, rgb, 0, nullptr) != 0;
  png_image_free(&image);
  return written;
}
