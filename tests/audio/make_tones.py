#!/usr/bin/env python3
"""Encodes the audio tests' tones with lame: make_tones.py LAME OUT_DIR

tone44.mp3  44100 Hz stereo, 1.5 s: 440 Hz at half scale on the left, 660 Hz at 0.3 on the right
tone22.mp3  22050 Hz mono, 0.8 s: 330 Hz at half scale
loud44.mp3  44100 Hz stereo, 0.3 s: 220 Hz at 0.9 of full scale on both sides
long44.mp3  44100 Hz stereo, 20 s: tone44's voices with a slow glide, for starts far into a sound
long22.mp3  22050 Hz mono, 20 s at 32 kbit/s: 330 Hz with noise, which keeps the bit reservoir full
"""
import math
import os
import struct
import subprocess
import sys
import wave


def raw(rate, seconds, voices, glide=0.0, noise=0.0):
    """One channel per voice (frequency, amplitude). The frequency rises by `glide` Hz per second;
    `noise` adds that much of a fixed pseudo-random sequence."""
    frames = int(rate * seconds)
    out = bytearray()
    seed = 12345
    for i in range(frames):
        t = i / rate
        for freq, amp in voices:
            value = amp * math.sin(2 * math.pi * (freq + glide * t / 2) * t)
            if noise:
                seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
                value += noise * (seed / 0x3FFFFFFF - 1)
            out += struct.pack("<h", int(round(32767 * max(-1.0, min(1.0, value)))))
    return bytes(out)


def encode(lame, out_dir, name, rate, mode, bitrate, data):
    path = os.path.join(out_dir, name)
    source = path + ".wav"
    with wave.open(source, "wb") as w:
        w.setnchannels(1 if mode == "m" else 2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data)
    subprocess.run([lame, "--silent", "-m", mode, "-b", str(bitrate), source, path + ".part"], check=True)
    os.remove(source)
    os.replace(path + ".part", path)


def main():
    lame, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    encode(lame, out_dir, "tone44.mp3", 44100, "s", 128, raw(44100, 1.5, [(440, 0.5), (660, 0.3)]))
    encode(lame, out_dir, "tone22.mp3", 22050, "m", 64, raw(22050, 0.8, [(330, 0.5)]))
    encode(lame, out_dir, "loud44.mp3", 44100, "s", 128, raw(44100, 0.3, [(220, 0.9), (220, 0.9)]))
    encode(lame, out_dir, "long44.mp3", 44100, "s", 128, raw(44100, 20, [(440, 0.5), (660, 0.3)], glide=10))
    encode(lame, out_dir, "long22.mp3", 22050, "m", 32, raw(22050, 20, [(330, 0.4)], noise=0.3))


if __name__ == "__main__":
    main()
