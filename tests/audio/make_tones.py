#!/usr/bin/env python3
"""Encodes the audio tests' tones with lame: make_tones.py LAME OUT_DIR

tone44.mp3  44100 Hz stereo, 1.5 s: 440 Hz at half scale on the left, 660 Hz at 0.3 on the right
tone22.mp3  22050 Hz mono, 0.8 s: 330 Hz at half scale
loud44.mp3  44100 Hz stereo, 0.3 s: 220 Hz at 0.9 of full scale on both sides
"""
import math
import os
import struct
import subprocess
import sys
import wave


def raw(rate, seconds, voices):
    frames = int(rate * seconds)
    out = bytearray()
    for i in range(frames):
        for freq, amp in voices:
            out += struct.pack("<h", int(round(amp * 32767 * math.sin(2 * math.pi * freq * i / rate))))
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


if __name__ == "__main__":
    main()
