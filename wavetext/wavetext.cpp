/*
 * Places the program's data in its image and runs the show from start to end. The load step resets
 * shared state and leaves far pointers to the font, art, tune and messages in globals that the
 * later stages read. It has to come before the main routine, whose message streams are filled only
 * there.
 */
#include "wavetext/wavetext.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "pc/pc.h"
#include "pc/program.h"
#include "wavetext/art_viewer.h"
#include "wavetext/dos_calls.h"
#include "wavetext/graphics.h"
#include "wavetext/music.h"
#include "wavetext/wave_scene.h"

extern const unsigned char caption_font_bin[];
extern const unsigned caption_font_bin_size;
extern const unsigned char art_screen_bin[];
extern const unsigned art_screen_bin_size;
extern const unsigned char tune_rad[];
extern const unsigned tune_rad_size;

std::uint16_t frame = 0;
const char memory_message[] = "MALO MEMORY\n";
const char credits_text[] =
    "\n\n"
    "Coded By Wicklow Hare \\Frozen Lemonade Society\n"
    "ascii: tamsu\\pendrik, pask\\gravel8\n"
    " ";

namespace {

// A paragraph is 16 bytes, so this is 65536 bytes: one whole segment, reachable with a 16-bit
// offset.
constexpr std::uint16_t kFrameParagraphs = 4096;
constexpr unsigned kTunePhase = 13;  // where the tune lies: 13 bytes past a paragraph

// The messages as the text stream sends them: each line feed as CR LF.
struct StreamText {
  pc::FarPtr at;
  std::uint16_t length;
};
StreamText memory_stream, credits_stream;
const pc::StartValues kStart{frame, memory_stream, credits_stream};

// The length counts the added CRs but no terminating zero: the 12 characters of memory_message
// become 13 bytes.
StreamText place_text(const char* text) {
  std::string out;
  for (const char* c = text; *c; ++c) out += *c == '\n' ? std::string("\r\n") : std::string(1, *c);
  return StreamText{pc::image_place(out.data(), out.size()), std::uint16_t(out.size())};
}

void write_text(const StreamText& t) { write_stdout(t.at, t.length); }

// Each run starts from the program's initial data, as DOS loads it afresh.
void initial_data() {
  // These globals outlive a run, so without the reset a second run would begin with the last one's
  // phase, key states and scroll position.
  font_data = pc::FarPtr{};
  font_height = 0;
  phase = 0;
  std::fill(std::begin(key_state), std::end(key_state), 0);
  extended_prefix = 0;
  scroll_row = 0;
  start_address = 160;
}

void load() {
  initial_data();
  caption_font = pc::image_place(caption_font_bin, caption_font_bin_size);
  status_band = pc::image_place(art_screen_bin, art_screen_bin_size);
  tune = pc::image_place(tune_rad, tune_rad_size, kTunePhase);
  tune_size = std::uint16_t(tune_rad_size);
  memory_stream = place_text(memory_message);
  credits_stream = place_text(credits_text);
}

}  // namespace

std::uint16_t alloc_frame() { return allocate_paragraphs(kFrameParagraphs); }

void wavetext_main() {
  frame = alloc_frame();
  // Zero means no memory was given; leaving here comes before the music starts, so there is
  // nothing to stop.
  if (frame == 0) {
    write_text(memory_stream);
    return;
  }
  // The music spans both the scene and the viewer, and ends before the credits are written.
  rad_music_start();
  run_wave_scene(frame);
  set_text_mode();
  run_art_viewer();
  rad_music_end();
  write_text(credits_stream);
}

const pc::Program program{"WAVETEXT", load, wavetext_main};
