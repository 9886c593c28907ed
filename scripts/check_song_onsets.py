#!/usr/bin/env python3
"""How a rendered song follows its score: the onsets heard in a WAV against the score's
note-ons, and per channel whether each note rises at its own pitch.

    scripts/check_song_onsets.py SONG.mid|TUNE.rad RUN.wav START [UNTIL]

START is where the song starts in the WAV, in seconds (the best alignment within 0.1 s
of it is searched: give it closer than a beat), UNTIL where to stop comparing. A RAD tune is timed at 53
player steps a second, as wavetext plays it. Needs python3-numpy and python3-mido.

Onsets: peaks of the spectral flux (5 ms steps) matched to the score's note-on times
within 25 ms. Per channel: the energy at a note's fundamental and second harmonic in
the 10-100 ms after its onset, against the 100 ms before it ("rise"); a note that
rises by 3 dB or more was heard starting. Notes below 80 Hz are left out of that count:
a window this short does not resolve them. MIDI channels count from 1 (10, the drums, is
left out); a RAD tune's from 0, as the tracker shows them, drums included (their cells'
pitch is not the sound's).
"""
import collections
import sys
import wave

import numpy as np


def midi_notes(path):
    import mido
    f = mido.MidiFile(path)
    tempo, events = 500000, []
    for track in f.tracks:
        tick = 0
        for m in track:
            tick += m.time
            if m.type == 'set_tempo':
                tempo = m.tempo
            if m.type == 'note_on' and m.velocity:
                events.append((tick, m.channel + 1, m.note))
    return [(tick * tempo / f.ticks_per_beat / 1e6, ch, key) for tick, ch, key in events]


def rad_notes(path, hz=53.0):
    b = open(path, 'rb').read()
    speed, p = b[17] & 31, 18
    if b[17] & 0x80:  # the description
        p = b.index(0, p) + 1
    while b[p]:  # the instruments
        p += 12
    p += 1
    order = list(b[p + 1:p + 1 + b[p]])
    p += 1 + b[p]
    offsets = [b[p + 2 * i] | b[p + 2 * i + 1] << 8 for i in range(32)]
    notes, start = [], 0.0
    for pattern in order:
        q = offsets[pattern]
        while q:
            line_byte = b[q]
            q += 1
            while True:
                channel, note, inst_fx = b[q], b[q + 1], b[q + 2]
                q += 3 + (1 if inst_fx & 0x0F else 0)
                instrument = (note & 0x80) >> 3 | inst_fx >> 4
                if 1 <= note & 0x0F <= 12 and instrument:
                    key = 12 * (((note >> 4) & 7) + 1) + (note & 0x0F)
                    notes.append((start + (line_byte & 0x7F) * speed / hz, channel & 0x0F, key))
                if channel & 0x80:
                    break
            if line_byte & 0x80:
                break
        start += 64 * speed / hz
    return notes


def main():
    song, wav_path, start = sys.argv[1], sys.argv[2], float(sys.argv[3])
    until = float(sys.argv[4]) if len(sys.argv) > 4 else float('inf')
    notes = rad_notes(song) if song.endswith('.rad') else midi_notes(song)
    w = wave.open(wav_path)
    rate = w.getframerate()
    x = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').reshape(-1, w.getnchannels()).mean(axis=1) / 32768
    end = min(until, len(x) / rate - 0.3)

    hop, size = rate // 200, 1024
    frames = (len(x) - size) // hop
    index = np.arange(size)[None, :] + hop * np.arange(frames)[:, None]
    spectrum = np.abs(np.fft.rfft(x[index] * np.hanning(size), axis=1))
    freqs = np.fft.rfftfreq(size, 1 / rate)
    level = np.log10(spectrum[:, (freqs > 60) & (freqs < 10000)] + 1e-4)
    flux = np.maximum(level[1:] - level[:-1], 0).sum(axis=1)
    times = (np.arange(1, frames) * hop + size / 2) / rate
    median = np.array([np.median(flux[max(0, i - 40):i + 40]) for i in range(len(flux))])
    peaks = [i for i in range(1, len(flux) - 1)
             if flux[i] > flux[i - 1] and flux[i] >= flux[i + 1] and flux[i] > 1.5 * median[i] + 2]
    heard = times[peaks]

    score = np.array(sorted({t for t, _, _ in notes if start + t < end}))
    def matched(offset):
        return (np.abs(heard[None, :] - (score[:, None] + start + offset)).min(axis=1) <= 0.015).sum()
    start += max(np.arange(-0.1, 0.1, 0.001), key=matched)
    error = np.array([heard[np.argmin(np.abs(heard - (s + start)))] - (s + start) for s in score])
    hit = np.abs(error) <= 0.025
    print(f"song starts at {start:.3f} s; {len(score)} score onsets, {hit.sum()} ({100 * hit.mean():.1f} %) heard"
          f" within 25 ms, median error {1000 * np.median(error[hit]):+.1f} ms,"
          f" interquartile {1000 * np.subtract(*np.percentile(error[hit], [75, 25])):.1f} ms")

    def band_energy(t0, t1, hz):
        seg = x[int(max(t0, 0) * rate):int(t1 * rate)]
        sp = np.abs(np.fft.rfft(seg * np.hanning(len(seg))))
        f = np.fft.rfftfreq(len(seg), 1 / rate)
        e = sum((sp[(f > hz * h * 2 ** (-1 / 24)) & (f < hz * h * 2 ** (1 / 24))] ** 2).sum() for h in (1, 2))
        return 10 * np.log10(e + 1e-20)
    rises = collections.defaultdict(list)
    for t, ch, key in notes:
        hz = 440 * 2 ** ((key - 69) / 12)
        if ch == 10 or not 0.1 <= start + t < end or hz < 80:
            continue
        t += start
        rises[ch].append(band_energy(t + 0.01, t + 0.1, hz) - band_energy(t - 0.1, t - 0.005, hz))
    for ch in sorted(rises):
        r = np.array(rises[ch])
        print(f"channel {ch:2}: {len(r):4} notes, {(r >= 3).sum():4} rise by 3 dB or more, median rise {np.median(r):5.1f} dB")


if __name__ == '__main__':
    main()
