// A MIDI port of the host through the ALSA sequencer: each message goes out as the
// mixer reaches its time, which in a window run follows the host clock.
#include <alsa/asoundlib.h>

#include <stdexcept>

#include "host/midi/midi_devices.h"

namespace host {

namespace {

// ALSA's own diagnostics ("ALSA lib seq_hw.c:...") would come on top of our line.
void quiet(const char*, int, const char*, int, const char*, ...) {}

// Owns one sequencer client with one port, connected to the destination for the object's lifetime.
// message() turns raw MIDI bytes into a sequencer event and sends it to whatever is subscribed to
// that port.
class AlsaOut : public pc::MidiOut {
 public:
  explicit AlsaOut(const std::string& port) {
    if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0)
      throw std::runtime_error("no ALSA sequencer for MIDI port " + port);
    snd_seq_set_client_name(seq_, "MPU-401");
    // READ and SUBS_READ let other clients take events from this port, which the connection below
    // needs.
    port_ = snd_seq_create_simple_port(seq_, "MIDI OUT", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    snd_seq_addr_t dest;
    if (port_ < 0 || snd_seq_parse_address(seq_, &dest, port.c_str()) < 0 ||
        snd_seq_connect_to(seq_, port_, dest.client, dest.port) < 0) {
      // A constructor that throws gets no destructor call, so the handle has to be closed here.
      snd_seq_close(seq_);
      throw std::runtime_error("cannot connect to MIDI port " + port);
    }
    snd_midi_event_new(256, &encoder_);
  }
  ~AlsaOut() override {
    snd_midi_event_free(encoder_);
    snd_seq_close(seq_);
  }

  // Adds nothing to the mix: the sound is made beyond the port.
  void render(float*, std::size_t, float) override {}

 protected:
  void message(const std::uint8_t* b, std::size_t n) override {
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    // Drops any partial message or running status, so that each call is encoded from its own bytes
    // alone.
    snd_midi_event_reset_encode(encoder_);
    // Bytes that do not complete a message leave the type at NONE, and nothing is sent.
    if (snd_midi_event_encode(encoder_, b, long(n), &ev) <= 0 || ev.type == SND_SEQ_EVENT_NONE) return;
    snd_seq_ev_set_source(&ev, port_);
    snd_seq_ev_set_subs(&ev);
    // Direct events bypass the sequencer's queues, and output_direct bypasses the client's buffer,
    // so no drain call is needed.
    snd_seq_ev_set_direct(&ev);
    snd_seq_event_output_direct(seq_, &ev);
  }

 private:
  snd_seq_t* seq_ = nullptr;
  int port_ = -1;
  snd_midi_event_t* encoder_ = nullptr;
};

}  // namespace

// Looks the port up without connecting to it, so a bad name can be reported before an AlsaOut is
// made.
std::string midi_port_fault(const std::string& port) {
  // The handler is global to the library; the null at the end puts ALSA's default back.
  snd_lib_error_set_handler(quiet);
  snd_seq_t* seq = nullptr;
  std::string fault;
  if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
    fault = "no ALSA sequencer to send MIDI to";
  } else {
    snd_seq_addr_t at;
    snd_seq_port_info_t* info;
    snd_seq_port_info_alloca(&info);
    if (snd_seq_parse_address(seq, &at, port.c_str()) < 0 || snd_seq_get_any_port_info(seq, at.client, at.port, info) < 0)
      fault = "no ALSA sequencer port " + port + " (aconnect -o lists them)";
    snd_seq_close(seq);
  }
  snd_lib_error_set_handler(nullptr);
  return fault;
}

std::unique_ptr<pc::MidiOut> open_midi_port(const std::string& port) { return std::make_unique<AlsaOut>(port); }

}  // namespace host
