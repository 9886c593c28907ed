#include "host/video_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <string>

namespace host {

namespace {

// Loads the module once; it stays for the rest of the process (FFmpeg's threads and
// the encoders' code belong to it). An error is kept and given again.
VideoEncoderEntry load_entry(std::string& error) {
  static std::once_flag once;
  static VideoEncoderEntry entry = nullptr;
  static std::string failure;
  std::call_once(once, [] {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
      failure = "cannot find the video module: /proc/self/exe: " + ec.message();
      return;
    }
    std::filesystem::path module = exe.parent_path() / VIDEO_MODULE;
    void* handle = dlopen(module.lexically_normal().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      failure = "cannot load the video module: " + std::string(dlerror());
      return;
    }
    entry = reinterpret_cast<VideoEncoderEntry>(dlsym(handle, "dosintros_video_encoder"));
    if (!entry) failure = "cannot load the video module: " + std::string(dlerror());
  });
  error = failure;
  return entry;
}

}  // namespace

std::unique_ptr<VideoEncoder> open_video_encoder(const VideoRequest& r) {
  std::string error;
  VideoEncoderEntry entry = load_entry(error);
  if (!entry) throw VideoError(error);
  char reason[512] = {};
  std::unique_ptr<VideoEncoder> e(entry(&r, reason, sizeof reason));
  if (!e) throw VideoError(reason);
  return e;
}

}  // namespace host
