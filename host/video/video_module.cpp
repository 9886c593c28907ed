#include "host/video/video_module.h"

#include "host/core/module.h"

namespace host {

std::unique_ptr<VideoEncoder> open_video_encoder(const VideoRequest& r) {
  VideoEncoderEntry entry;
  try {
    // loaded once; it stays for the rest of the process (FFmpeg's threads and the
    // encoders' code belong to it)
    static const auto loaded =
        reinterpret_cast<VideoEncoderEntry>(module_entry(VIDEO_MODULE, "dosintros_video_encoder", "the video module"));
    entry = loaded;
  } catch (const ModuleError& e) {
    throw VideoError(e.what());
  }
  char reason[512] = {};
  std::unique_ptr<VideoEncoder> e(entry(&r, reason, sizeof reason));
  if (!e) throw VideoError(reason);
  return e;
}

}  // namespace host
