#include "pc/midi_out.h"

namespace pc {

namespace {
constexpr std::uint8_t kSysEx = 0xF0, kEndOfSysEx = 0xF7, kFirstRealTime = 0xF8;
}  // namespace

std::size_t midi_message_length(std::uint8_t status) {
  switch (status & 0xF0) {
    case 0xC0:  // program change
    case 0xD0:  // channel pressure
      return 2;
    case 0xF0:
      break;
    default:
      return 3;
  }
  switch (status) {
    case kSysEx:
      return 0;
    case 0xF1:  // time code quarter frame
    case 0xF3:  // song select
      return 2;
    case 0xF2:  // song position
      return 3;
    default:
      return 1;
  }
}

void MidiOut::receive(std::uint8_t byte) {
  if (byte >= kFirstRealTime) {  // real-time bytes may come between any two others
    message(&byte, 1);
    return;
  }
  if (byte & 0x80) {
    if (byte == kEndOfSysEx && running_ == kSysEx) {
      pending_.push_back(byte);
      message(pending_.data(), pending_.size());
      pending_.clear();
      running_ = 0;
      return;
    }
    // A status byte ends whatever came before; only channel messages keep running.
    pending_.assign(1, byte);
    expected_ = midi_message_length(byte);
    running_ = byte < 0xF0 || byte == kSysEx ? byte : 0;
  } else {
    if (!running_) return;  // data with no status to belong to
    if (pending_.empty()) pending_.assign(1, running_);
    pending_.push_back(byte);
  }
  if (expected_ && pending_.size() == expected_) {
    message(pending_.data(), pending_.size());
    pending_.clear();
  }
}

}  // namespace pc
