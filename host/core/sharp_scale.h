// Sharp scaling of a picture to any size: each source pixel is first repeated a whole
// number of times (the factor rounded up), then scaled down linearly to the size, so at
// most one device pixel per seam between source pixels is a blend of the two and every
// pixel covers its share to within one device pixel. The window (on the CPU, and on the
// GPU in the same two steps) and the video files share it.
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
  // How many times each pixel is repeated on the way from `src` pixels to `dst`.
  static int repeats(int src, int dst) { return dst > src ? (dst + src - 1) / src : 1; }

 private:
  int src_w_, src_h_, dst_w_, dst_h_;
  std::vector<Tap> across_, down_;
  std::vector<std::uint8_t> rows_;  // the source rows scaled across
};

}  // namespace host
