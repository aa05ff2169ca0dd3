#!/usr/bin/env python3
"""Writes the sample pack's sound files: a short tone per effect (16-bit mono WAV) and a
few seconds of tones per music track (MP3, encoded with `lame`, a Debian package needed
only to run this script). Existing files are kept unless --force is given.

Usage: tools/sounds/make_sample_sounds.py [--force] [SOUND_FOLDER]
       (default folder: content/Assets/BundleResources/Sound)
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

EFFECTS = [
    "Btn01", "Btn02", "Moto01", "Moto02", "Moto03", "ItemAm01", "ItemAm02", "ItemAm03", "ItemAm04", "ItemAm05",
    "ZobDead01", "ZobDead02", "ZobAtk", "ZobFlow", "GunCase01", "GunCase02", "GunCase03", "GunCase04", "GunCase05",
    "GunAmOut", "GunThompson", "HitGround01", "HitGround02", "HitWall", "HitZob", "ItemSp", "ItemHp", "ItemLvUp",
    "ItemFlip", "ZobHeadBob", "casing-sound-1", "casing-sound-2", "casing-sound-3", "casing-sound-4",
    "casing-sound-5", "Drift", "MotoBomb", "BeHit01", "BeHit02", "HitZob01", "HitZob02", "Bird", "Boss", "Boss2",
    "Reload", "SkillSlot", "SOS", "Upgrade", "Compose", "Unlock",
]
MUSIC = ["Bgm01", "Bgm02", "Bgm03", "Bgm04"]
RATE = 8000


def tone(seconds, frequency):
    frames = int(RATE * seconds)
    out = bytearray()
    for i in range(frames):
        fade = min(1.0, (frames - i) / (RATE * 0.02))
        out += struct.pack("<h", int(8000 * fade * math.sin(2 * math.pi * frequency * i / RATE)))
    return bytes(out)


def wav(samples):
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main(argv):
    force = "--force" in argv
    args = [a for a in argv if a != "--force"]
    folder = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "..", "content", "Assets",
                                               "BundleResources", "Sound")
    os.makedirs(folder, exist_ok=True)
    for n, name in enumerate(EFFECTS):
        path = os.path.join(folder, name + ".wav")
        if force or not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(wav(tone(0.1 + 0.01 * (n % 5), 300 + 20 * n)))
    for n, name in enumerate(MUSIC):
        path = os.path.join(folder, name + ".mp3")
        if not force and os.path.exists(path):
            continue
        with tempfile.NamedTemporaryFile(suffix=".wav", delete=False) as tmp:
            tmp.write(wav(b"".join(tone(0.5, 220 * (1 + (n + k) % 4)) for k in range(4))))
        try:
            subprocess.run(["lame", "--quiet", "-b", "8", "-m", "m", tmp.name, path], check=True)
        finally:
            os.unlink(tmp.name)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
