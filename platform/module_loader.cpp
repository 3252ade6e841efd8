// module_loader.cpp - finds the platform's modules (module.h) in the programs' library folder,
// VLM_MODULE_DIR below the folder of the running executable, and loads them with every symbol
// bound at once, so that a module whose own libraries are missing fails here and not later.
#include <dlfcn.h>

#include "module.h"

#ifndef VLM_MODULE_DIR
#error "VLM_MODULE_DIR must give the programs' library folder relative to their own"
#endif

namespace platform::detail {

void* module_symbol(const char* file, const char* entry, std::string& reason) {
  std::string path = program_folder();
  if (path.empty()) {
    reason = std::string(file) + ": the folder of this program is unknown";
    return nullptr;
  }
  path += VLM_MODULE_DIR "/";
  path += file;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    reason = why != nullptr ? why : path + ": cannot be loaded";
    return nullptr;
  }
  void* symbol = dlsym(handle, entry);
  if (symbol == nullptr) {
    reason = path + ": not a module of these programs (it has no " + entry + ")";
    dlclose(handle);
  }
  return symbol;
}

}  // namespace platform::detail
