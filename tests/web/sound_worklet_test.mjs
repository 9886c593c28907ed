// The page's sound device (web/sound_worklet.js) outside a browser: its ring, fed in
// blocks of any size and drained a render quantum at a time, plays the machine's
// frames in order across its wrap, drops the oldest when full, and counts a gap only
// when it runs dry while playing.
//   node --test tests/web/
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const source = fs.readFileSync(path.join(root, 'web/sound_worklet.js'), 'utf8');
const rate = 1000;  // a small device: its ring holds two seconds, 2000 frames

function device() {
  let made = null;
  const context = {
    sampleRate: rate, currentFrame: 0,
    AudioWorkletProcessor: class { constructor() { this.port = { postMessage() {} }; } },
    registerProcessor: (name, kind) => { made = kind; },
  };
  vm.runInNewContext(source, context);
  const d = new made();
  d.port.postMessage = (m) => { d.lastReport = m; };
  return d;
}
// Frames numbered from `from`: left n, right -n.
function block(from, n) {
  const left = new Float32Array(n), right = new Float32Array(n);
  for (let i = 0; i < n; ++i) { left[i] = from + i; right[i] = -(from + i); }
  return { left, right };
}
function quantum(d) {
  const out = [new Float32Array(128).fill(NaN), new Float32Array(128).fill(NaN)];
  d.process([], [out]);
  return out;
}

test('frames come out in order across the ring\'s wrap, whatever the block sizes', () => {
  for (const sizes of [[686], [1, 127, 128, 129], [1900, 2], [700, 700, 700]]) {
    const d = device();
    let fed = 0, next = 1;
    for (let round = 0; round < 60; ++round) {
      for (const n of sizes) {
        if (d.size + n > 2000) continue;  // the machine never outruns the device here
        d.take(block(1 + fed, n));
        fed += n;
      }
      while (d.size >= 128) {
        const [l, r] = quantum(d);
        for (let i = 0; i < 128; ++i, ++next) {
          assert.equal(l[i], next, `sizes ${sizes}: left frame ${next}`);
          assert.equal(r[i], -next, `sizes ${sizes}: right frame ${next}`);
        }
      }
    }
    assert.ok(next > 2000, `sizes ${sizes}: the ring wrapped (${next})`);
    assert.equal(d.gaps, 0);
  }
});

test('a full ring drops the oldest frames and counts them as played', () => {
  for (const [blocks, kept] of [[[1500, 1500], 2000], [[2500], 2000], [[100, 4000], 2000]]) {
    const d = device();
    let fed = 0;
    for (const n of blocks) { d.take(block(1 + fed, n)); fed += n; }
    assert.equal(d.size, kept);
    assert.equal(d.dropped, fed - kept);
    assert.equal(d.played, fed - kept);
    const [l] = quantum(d);
    assert.equal(l[0], fed - kept + 1, `${blocks}: the oldest kept frame plays first`);
  }
});

test('running dry while playing is one gap and silence; muted it plays silence in time', () => {
  const d = device();
  d.take({ target: 0.1 });  // 100 frames
  d.take(block(1, 200));
  quantum(d);
  const [l] = quantum(d);
  assert.deepEqual([l[71], l[72]], [200, 0]);
  assert.equal(d.gaps, 1);
  assert.equal(d.gapFrames, 128 - 72);
  d.take(block(201, 50));
  assert.equal(quantum(d)[0][0], 0, 'below its target again it waits');
  d.take({ muted: true });
  d.take(block(251, 200));
  const [m] = quantum(d);
  assert.ok(m.every((v) => v === 0));
  assert.equal(d.played, 200 + 128);
});
