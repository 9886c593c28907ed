// The page's sound device: an AudioWorklet that plays the machine's blocks in order
// from a ring of its own. It starts once it holds its target and, after running dry,
// waits for the target again, so that a late machine makes one gap instead of many;
// each time it runs dry while playing counts as a gap. It tells the page how much it
// holds and how much it has played, which steers the machine's clock and times the
// picture. Paused it plays silence and keeps what it holds; muted it plays silence
// and drains in time. Once the program has ended an empty ring is the end, not a gap.
'use strict';

const kReportEvery = 4;  // render quanta (128 frames each) between reports

class DosSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.ring = new Float32Array(2 * sampleRate * 2);  // two seconds, interleaved stereo
    this.head = 0;  // frames
    this.size = 0;
    this.target = Math.round(0.035 * sampleRate);
    this.playing = false;
    this.paused = false;
    this.muted = false;
    this.draining = false;
    this.played = 0;    // frames of the machine's sound played (muted ones too) or dropped
    this.gaps = 0;
    this.gapFrames = 0;
    this.dropped = 0;   // frames lost to a full ring
    this.quanta = 0;
    this.port.onmessage = (e) => this.take(e.data);
  }

  take(m) {
    if (m.samples) this.push(m.samples);
    if (m.target !== undefined) this.target = Math.round(m.target * sampleRate);
    if (m.paused !== undefined) this.paused = m.paused;
    if (m.muted !== undefined) this.muted = m.muted;
    if (m.draining) this.draining = true;
    if (m.drop) this.drop(m.drop);
  }

  push(lr) {
    const frames = lr.length / 2, capacity = this.ring.length / 2;
    for (let i = 0; i < frames; ++i) {
      if (this.size === capacity) {  // a device that does not play never makes it grow
        this.head = (this.head + 1) % capacity;
        --this.size;
        ++this.dropped;
        ++this.played;
      }
      const at = 2 * ((this.head + this.size) % capacity);
      this.ring[at] = lr[2 * i];
      this.ring[at + 1] = lr[2 * i + 1];
      ++this.size;
    }
  }

  // The oldest frames held, dropped: a late device plays the newest sound.
  drop(frames) {
    const n = Math.min(frames, this.size);
    this.head = (this.head + n) % (this.ring.length / 2);
    this.size -= n;
    this.dropped += n;
    this.played += n;
  }

  process(inputs, outputs) {
    const out = outputs[0], left = out[0], right = out[1] || out[0], n = left.length;
    const capacity = this.ring.length / 2;
    if (!this.playing && !this.paused && this.size >= Math.min(this.target, capacity) && this.size > 0) this.playing = true;
    let i = 0;
    if (this.playing && !this.paused) {
      const take = Math.min(n, this.size);
      for (; i < take; ++i) {
        const at = 2 * this.head;
        left[i] = this.muted ? 0 : this.ring[at];
        right[i] = this.muted ? 0 : this.ring[at + 1];
        this.head = (this.head + 1) % capacity;
      }
      this.size -= take;
      this.played += take;
      if (take < n && !this.draining) {
        ++this.gaps;
        this.gapFrames += n - take;
        this.playing = false;
      }
    }
    for (; i < n; ++i) left[i] = right[i] = 0;
    if (++this.quanta % kReportEvery === 0) {
      this.port.postMessage({held: this.size, played: this.played, gaps: this.gaps, gapFrames: this.gapFrames,
                             dropped: this.dropped, playing: this.playing && !this.paused, at: currentFrame});
    }
    return true;
  }
}

registerProcessor('dos-sound', DosSound);
