/*
 * Loads a shared library, found by its path from the running executable's folder, and returns the
 * address of one symbol in it.
 */
#include "host/core/module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace host {

void* module_entry(const char* file, const char* symbol, const char* what) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw ModuleError(std::string("cannot find ") + what + ": /proc/self/exe: " + ec.message());
  std::filesystem::path module = exe.parent_path() / file;
  void* handle = dlopen(module.lexically_normal().c_str(), RTLD_NOW | RTLD_LOCAL);
  void* entry = handle ? dlsym(handle, symbol) : nullptr;
  // When dlopen fails, dlsym is not called, so dlerror() still tells why the loading failed.
  if (!entry) throw ModuleError(std::string("cannot load ") + what + ": " + dlerror());
  return entry;
}

}  // namespace host
