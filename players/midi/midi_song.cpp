#include "players/midi/midi_song.h"

#include "pc/pc.h"

namespace midi {

namespace {

// A bounded reader over [pos, end) of the song.
struct Cursor {
  std::uint32_t base, pos, end;

  bool byte(std::uint8_t& b) {
    if (pos >= end) return false;
    std::uint32_t at = base + pos++;  // a linear address, read as seg:off with the offset below 16
    b = pc::peekb(std::uint16_t(at >> 4 & 0xFFFF), std::uint16_t(at & 15));
    return true;
  }
  bool skip(std::uint32_t n) {
    if (n > end - pos) return false;
    pos += n;
    return true;
  }
  bool big_endian(int bytes, std::uint32_t& v) {
    v = 0;
    for (std::uint8_t b; bytes--; v = v << 8 | b)
      if (!byte(b)) return false;
    return true;
  }
  // A variable-length quantity: at most four bytes of seven bits.
  bool vlq(std::uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b;
      if (!byte(b)) return false;
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }
  // Reads four bytes; true when they spell `name`.
  bool tag(const char* name) {
    bool same = true;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b;
      if (!byte(b)) return false;
      same = same && b == std::uint8_t(name[i]);
    }
    return same;
  }
};

// Reads the delta time before a track's next event; a track cut short stops.
void ReadDelta(std::uint32_t base, Track& t) {
  Cursor c{base, t.pos, t.end};
  std::uint32_t delta;
  if (!c.vlq(delta)) {
    t.state = TrackState::Stopped;
    return;
  }
  t.pos = c.pos;
  t.tick += delta;
}

int DataBytes(std::uint8_t status) {
  std::uint8_t type = status & 0xF0;
  return type == 0xC0 || type == 0xD0 ? 1 : 2;
}

bool ReadChannelMessage(Cursor& c, Track& t, std::uint8_t first, Event& ev) {
  std::uint8_t data[2] = {first, 0};
  int have = 1;
  if (first & 0x80) {
    t.running = first;
    have = 0;
  } else if (!t.running) {
    return false;  // data with no status before it
  }
  ev.status = t.running;
  for (int i = have; i < DataBytes(ev.status); ++i)
    if (!c.byte(data[i])) return false;
  if ((data[0] | data[1]) & 0x80) return false;
  ev.data1 = data[0];
  ev.data2 = data[1];
  return true;
}

bool ReadMeta(Cursor& c, Event& ev) {
  std::uint8_t type;
  std::uint32_t length;
  if (!c.byte(type) || !c.vlq(length) || length > c.end - c.pos) return false;
  std::uint32_t next = c.pos + length;
  ev.kind = EventKind::Meta;
  if (type == 0x2F) ev.kind = EventKind::End;
  if (type == 0x51 && length >= 3) {
    ev.kind = EventKind::Tempo;
    c.big_endian(3, ev.tempo);
  }
  c.pos = next;
  return true;
}

// One event of track `t` at its current position; false when it is not a whole event.
bool ReadTrackEvent(std::uint32_t base, Track& t, Event& ev) {
  Cursor c{base, t.pos, t.end};
  std::uint8_t first;
  if (!c.byte(first)) return false;
  bool ok;
  if (first < 0xF0) {
    ev.kind = EventKind::Channel;
    ok = ReadChannelMessage(c, t, first, ev);
  } else if (first == 0xF0 || first == 0xF7) {
    std::uint32_t length;
    ev.kind = EventKind::SysEx;
    ok = c.vlq(length) && c.skip(length);
  } else {
    ok = first == 0xFF && ReadMeta(c, ev);
  }
  t.pos = c.pos;
  return ok;
}

}  // namespace

bool OpenSong(std::uint32_t base, Song& song) {
  song = Song{};
  song.base = base;
  Cursor c{base, 0, kSongLimit};
  std::uint32_t length, format, tracks, division;
  if (!c.tag("MThd") || !c.big_endian(4, length) || length < 6 || !c.big_endian(2, format) ||
      !c.big_endian(2, tracks) || !c.big_endian(2, division) || !c.skip(length - 6))
    return false;
  if (format > 1 || tracks == 0 || tracks > kMaxTracks || division == 0) return false;
  song.format = std::uint16_t(format);
  song.tracks = std::uint16_t(tracks);
  song.division = std::uint16_t(division);
  // Chunks of other types are passed over; tracks that are not there count as stopped.
  for (int n = 0; n < song.tracks;) {
    bool is_track = c.tag("MTrk");
    if (!c.big_endian(4, length)) break;
    if (!is_track) {
      if (!c.skip(length)) break;
      continue;
    }
    Track& t = song.track[n++];
    t.pos = c.pos;
    t.end = length > kSongLimit - c.pos ? kSongLimit : c.pos + length;
    t.state = TrackState::Playing;
    ReadDelta(base, t);
    if (!c.skip(length)) break;
  }
  return true;
}

std::uint64_t NextTick(const Song& song) {
  std::uint64_t next = kNoTick;
  for (int i = 0; i < song.tracks; ++i)
    if (song.track[i].state == TrackState::Playing && song.track[i].tick < next) next = song.track[i].tick;
  return next;
}

bool ReadEvent(Song& song, Event& ev) {
  int first = -1;
  for (int i = 0; i < song.tracks; ++i)
    if (song.track[i].state == TrackState::Playing && (first < 0 || song.track[i].tick < song.track[first].tick))
      first = i;
  if (first < 0) return false;
  Track& t = song.track[first];
  ev = Event{};
  ev.tick = t.tick;
  ev.track = first;
  if (!ReadTrackEvent(song.base, t, ev)) {
    ev.kind = EventKind::Stop;
    t.state = TrackState::Stopped;
  } else if (ev.kind == EventKind::End) {
    t.state = TrackState::Ended;
  } else {
    ReadDelta(song.base, t);
  }
  return true;
}

}  // namespace midi
