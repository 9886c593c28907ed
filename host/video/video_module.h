// The video module, loaded at the first video of a run from the folder that the
// build and the installation both put beside the programs' own.
#pragma once
#include <memory>

#include "host/video/video_encoder.h"

namespace host {

// An encoder that has written the file's header. Throws VideoError when the module
// cannot be loaded or the file cannot be started.
std::unique_ptr<VideoEncoder> open_video_encoder(const VideoRequest& r);

}  // namespace host
