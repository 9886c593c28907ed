// The page's sound device: an AudioWorklet that plays the machine's blocks in order
// from a ring of its own. It starts once it holds its target and, after running dry,
// waits for the target again, so that a late machine makes one gap instead of many;
// each time it runs dry while playing counts as a gap. It tells the page how much it
// holds and how much it has played, which steers the machine's clock and times the
// picture. Paused it plays silence and keeps what it holds; muted it plays silence
// and drains in time. Once the program has ended an empty ring is the end, not a gap.
'use strict';

// render quanta (128 frames each) between reports: the page goes on from the last by
// its own clock, and the machine looks at the level only once in two frames
const kReportEvery = 8;

class DosSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.capacity = 2 * sampleRate;  // two seconds, a ring for each channel
    this.left = new Float32Array(this.capacity);
    this.right = new Float32Array(this.capacity);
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
    if (m.left) this.push(m.left, m.right);
    if (m.target !== undefined) this.target = Math.round(m.target * sampleRate);
    if (m.paused !== undefined) this.paused = m.paused;
    if (m.muted !== undefined) this.muted = m.muted;
    if (m.draining) this.draining = true;
    if (m.drop) this.drop(m.drop);
  }

  // A device that does not play never makes the ring grow: the oldest frames go.
  push(left, right) {
    let n = left.length, from = 0;
    if (n > this.capacity) {
      this.drop(this.size);
      this.dropped += n - this.capacity;
      this.played += n - this.capacity;
      from = n - this.capacity;
      n = this.capacity;
    }
    if (this.size + n > this.capacity) this.drop(this.size + n - this.capacity);
    let at = (this.head + this.size) % this.capacity;
    while (n > 0) {
      const run = Math.min(n, this.capacity - at);
      this.left.set(left.subarray(from, from + run), at);
      this.right.set(right.subarray(from, from + run), at);
      at = (at + run) % this.capacity;
      from += run;
      n -= run;
      this.size += run;
    }
  }

  // The oldest frames held, dropped: a late device plays the newest sound.
  drop(frames) {
    const n = Math.min(frames, this.size);
    this.head = (this.head + n) % this.capacity;
    this.size -= n;
    this.dropped += n;
    this.played += n;
  }

  process(inputs, outputs) {
    const out = outputs[0], left = out[0], right = out[1], n = left.length;
    if (!this.playing && !this.paused && this.size >= Math.min(this.target, this.capacity) && this.size > 0) this.playing = true;
    let i = 0;
    if (this.playing && !this.paused) {
      const take = Math.min(n, this.size);
      while (i < take) {
        const run = Math.min(take - i, this.capacity - this.head);
        left.set(this.left.subarray(this.head, this.head + run), i);
        if (right) right.set(this.right.subarray(this.head, this.head + run), i);
        this.head = (this.head + run) % this.capacity;
        i += run;
      }
      this.size -= take;
      this.played += take;
      if (take < n && !this.draining) {
        ++this.gaps;
        this.gapFrames += n - take;
        this.playing = false;
      }
    }
    if (this.muted) i = 0;
    left.fill(0, i);
    if (right) right.fill(0, i);
    if (++this.quanta % kReportEvery === 0) {
      this.port.postMessage({held: this.size, played: this.played, gaps: this.gaps, gapFrames: this.gapFrames,
                             dropped: this.dropped, playing: this.playing && !this.paused, at: currentFrame});
    }
    return true;
  }
}

registerProcessor('dos-sound', DosSound);
