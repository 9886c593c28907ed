// Sharp scaling of a picture to any size: each source pixel is first repeated a whole
// number of times (the largest that fits), then the rest of the way is linear, so only
// the seams between source pixels are blended and a pixel never smears across its
// neighbours. The window and the video files share it.
#pragma once
#include <cstdint>
#include <vector>

namespace host {

// A 4:3 picture as large as fits in width x height, centred: its offset and size.
struct Fit {
  int x, y, width, height;
};
Fit fit_4_3(int width, int height);

class SharpScaler {
 public:
  // From `src_w` x `src_h` pixels to `dst_w` x `dst_h`.
  SharpScaler(int src_w, int src_h, int dst_w, int dst_h);

  int source_width() const { return src_w_; }
  int source_height() const { return src_h_; }

  // `src` holds packed RGB, src_w x src_h; the result goes to packed RGB rows of
  // `dst_stride` bytes starting at `dst`.
  void scale(const std::uint8_t* src, std::uint8_t* dst, int dst_stride);

  // One output pixel along an axis: source pixels `a` and `b`, `b` weighing `w`/256.
  struct Tap {
    int a, b;
    int w;
    friend bool operator==(const Tap&, const Tap&) = default;
  };
  static std::vector<Tap> taps(int src, int dst);

 private:
  int src_w_, src_h_, dst_w_, dst_h_;
  std::vector<Tap> across_, down_;
  std::vector<std::uint8_t> rows_;  // the source rows scaled across
};

}  // namespace host
