/*
 * Reads a moment from text and turns it into emulated time or a displayed frame. parse_when picks
 * the form by the text's ending and leaves the digits to parse_count or parse_seconds, with
 * nullopt for whatever does not fit. when_time and frame_shown_at go opposite ways through
 * pc::Vga::frame_end, so the two agree on where a frame ends.
 */
#include "host/core/when.h"

#include <charconv>
#include <cmath>

#include "pc/vga.h"

namespace host {

namespace {

std::optional<std::uint64_t> parse_count(std::string_view s) {
  std::uint64_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // from_chars stops at the first character that is no digit, so the end test is what refuses
  // "12x"; a number too large for 64 bits sets ec.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// Decimal seconds with an optional fraction ("2", "2.5", ".5"), exact to the picosecond.
std::optional<pc::Time> parse_seconds(std::string_view s) {
  std::size_t dot = s.find('.');
  std::string_view whole = s.substr(0, dot);
  std::string_view frac = dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
  if (whole.empty() && frac.empty()) return std::nullopt;
  if (frac.size() > 12) return std::nullopt;
  std::optional<std::uint64_t> w = whole.empty() ? 0 : parse_count(whole);
  std::optional<std::uint64_t> f = frac.empty() ? 0 : parse_count(frac);
  constexpr std::uint64_t kMaxSeconds = 1'000'000;  // about eleven days
  if (!w || !f || *w > kMaxSeconds) return std::nullopt;
  pc::Time t = pc::Time(*w) * pc::kSecond;
  pc::Time scale = pc::kSecond;
  // One division for each digit keeps leading zeros: "2.05" gives f = 5 and scale = kSecond / 100,
  // so 5 hundredths are added.
  for (std::size_t i = 0; i < frac.size(); ++i) scale /= 10;
  return t + pc::Time(*f) * scale;
}

}  // namespace

std::optional<When> parse_when(std::string_view text, bool exit_allowed) {
  if (text == "exit") return exit_allowed ? std::optional<When>(When{When::kExit}) : std::nullopt;
  if (!text.empty() && text.back() == 'f') {
    std::optional<std::uint64_t> n = parse_count(text.substr(0, text.size() - 1));
    // Frames count from 1, so "0f" names none; a lone "f" already fails as an empty count.
    if (!n || *n == 0 || *n > 100'000'000) return std::nullopt;
    return When{When::kFrame, 0, *n};
  }
  std::optional<pc::Time> t = parse_seconds(text);
  if (!t) return std::nullopt;
  return When{When::kSeconds, *t, 0};
}

pc::Time when_time(const When& w) {
  switch (w.kind) {
    case When::kSeconds: return w.time;
    case When::kFrame: return pc::Vga::frame_end(w.frame);
    case When::kExit: break;
  }
  return pc::kNever;
}

std::uint64_t frame_shown_at(const When& w) {
  if (w.kind == When::kFrame) return w.frame;
  // frame_end grows by one frame period a frame: search the last n with frame_end(n) <= t
  std::uint64_t lo = 1, hi = 1;
  while (pc::Vga::frame_end(hi) <= w.time) hi *= 2;
  // Frame lo has ended by w.time and hi has not, except that lo stays 1 when even the first has
  // not ended. If 5 is the answer, (1, 8) narrows to (4, 8), (4, 6) and (5, 6).
  while (lo + 1 < hi) {
    std::uint64_t mid = lo + (hi - lo) / 2;
    (pc::Vga::frame_end(mid) <= w.time ? lo : hi) = mid;
  }
  return lo;
}

}  // namespace host
