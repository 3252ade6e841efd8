// module.h - the platform's modules: shared objects in the programs' library folder, loaded
// when first needed, so that a process maps the libraries behind them only when it uses them.
//   window.so  the window back end and SDL2 (a process that opens a window)
//   png.so     libpng (a process that writes a snapshot)
// The folder is found from the executable's own folder (MODULE_DIR below it, set by the build:
// ../lib/velmoran/modules from bin), in the build tree as where they are installed.
// Between program and module only C types pass, through the tables below: each side may carry
// its own copy of the C++ runtime. Included by platform/*.cpp only; never includes <SDL.h>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "backend.h"

namespace platform::detail {

// [SECTION] Loading (module_loader.cpp)
// The address of the symbol entry of the module file (a name in the programs' library folder),
// loading the module on the first call. Null with a one-line reason when the file is missing
// or cannot be loaded (a library of its own is missing), or has no such symbol.
void* module_symbol(const char* file, const char* entry, std::string& reason);

// [SECTION] window.so
// Raised whenever the tables or the state they point to (Screen, Input) change shape.
constexpr int window_module_abi = 4;

// The program's side, handed to the module as it is loaded.
struct WindowHost {
  int abi;               // window_module_abi as the program was built with it
  uint32_t screen_size;  // sizeof(Screen) and sizeof(Input) in the program
  uint32_t input_size;
  Screen* screen;
  Input* input;
  void (*push_key)(char c);
  void (*push_extended_key)(int scan);
  void (*mouse_moved)(int x, int y);
  void (*mouse_button)(int button_index, bool down);
  // write_screenshot: the name written into name (size bytes), or false with errno set.
  bool (*write_screenshot)(char* name, uint32_t size);
  char32_t (*unicode_of_cp437)(unsigned char code);
  int (*cp437_of_unicode)(char32_t u);
  void (*exit_program)(int status);  // platform_exit: does not return
  void (*end_now)(int status);       // end_now: does not return
  const char* program;               // the program's name, for titles and messages
};

// The module's side: its back end.
struct WindowModule {
  const Backend* backend;
};

// The entry point, extern "C" in the module: its side for the program's, or null when the two
// were not built from the same platform layer.
using WindowEntry = const WindowModule* (*)(const WindowHost* host);
constexpr const char* window_module_file = "window.so";
constexpr const char* window_module_entry = "vlm_window_module";

// [SECTION] png.so
// Encodes width x height pixels of 8-bit RGB, rows top to bottom, as a PNG: its size bytes at
// *png, memory of the C library's that the caller frees (free). False when it cannot be made.
using PngEncoder = bool (*)(const uint8_t* rgb, int width, int height, void** png, size_t* size);
constexpr const char* png_module_file = "png.so";
constexpr const char* png_module_entry = "vlm_png_encode";

}  // namespace platform::detail

// The PNG module's entry point, png_module.cpp; linked into the programs themselves where there
// are no shared objects (a WebAssembly build).
extern "C" bool vlm_png_encode(const uint8_t* rgb, int width, int height, void** png, size_t* size);
