#!/usr/bin/env python3
"""Writes the shot sounds VK2 plays when a shot is heard: content/shot.wav (a shotgun's report: a
sharp crack over a low, longer boom) and content/sound/rifleshot.wav (a rifle's shorter, harder
crack); and the rifle target's cues in content/sound/: RoundComplete.wav (the target time ran
out: three falling notes), NextTarget.wav (the group is full: two rising notes) and timedout.wav
(a shot timed out: a low double buzz); and the six shot sounds the system configuration offers in
content/sound/: shot(VKV4).wav, shot(VKV3).wav and shot1.wav to shot4.wav, reports of different
weight and length. 16-bit mono PCM at 44100 Hz, the one format the engine plays.

The cues the frame and the sessions play by name from the install folder's "Sound\\"
(content/sound/): synthesised, release.wav (the countdown released the target: two bright notes),
ding.wav (the unit heard the call: a bell), switch.wav (the second clay of a pair after a miss: a
trap's latch), reload.wav (the arcade game's reload: a slide and a latch), duckhit.wav (a duck
pond's hit, also its shot sound: a crack and a bell) and duckmiss.wav (a miss: a splash); spoken
by Debian's espeak-ng (British English), Score.wav, Scores.wav, FinalScore.wav, FinalScores.wav,
AndOut.wav, NextShooter.wav, SquadChange.wav, toofar.wav and pull.wav, and the numbers 0.wav to
100.wav that scores are spoken with.

The voice set "USFemale" (the default voice where the user's country is the USA): the file
content/sound/voice.ini that lists it, and in content/sound/USFemale/ the same spoken cues and
numbers in American English with a woman's voice, and RoundComplete.wav, NextTarget.wav and
timedout.wav spoken. A sequence plays every part from the folder its first part was found in,
so a set holds every part that may follow one of its files.

Also the coaching pages' spoken steps in content/Coaching/ (coach_watch.wav, coach_ready.wav).
Speech is made only when espeak-ng is installed; without it the files already shipped stay.

Run from anywhere; it is deterministic (a fixed noise seed)."""
import math
import os
import random
import shutil
import struct
import subprocess

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
RATE = 44100


def wav(samples):
    body = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    chunks = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(body)) + body
    return b"RIFF" + struct.pack("<I", len(chunks)) + chunks


def report(seconds, crack_decay, boom_decay, boom_share, boom_smooth, seed):
    """Noise under two decaying envelopes: white for the crack, low-passed for the boom."""
    rng = random.Random(seed)
    out, low = [], 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        attack = min(1.0, t / 0.0008)
        white = rng.uniform(-1.0, 1.0)
        low += (white - low) * boom_smooth
        crack = white * math.exp(-t / crack_decay)
        boom = low * 4.0 * math.exp(-t / boom_decay)
        out.append(0.85 * attack * ((1.0 - boom_share) * crack + boom_share * boom))
    # A short fade so the end does not click.
    fade = int(0.02 * RATE)
    for k in range(fade):
        out[-1 - k] *= k / fade
    return out


def notes(parts):
    """Sine notes with a soft attack and release: (frequency in Hz, or 0 for a rest, seconds)."""
    out = []
    for frequency, seconds in parts:
        n = int(seconds * RATE)
        edge = int(0.01 * RATE)
        for i in range(n):
            envelope = min(1.0, i / edge, (n - 1 - i) / edge)
            tone = math.sin(2 * math.pi * frequency * i / RATE) + 0.3 * math.sin(4 * math.pi * frequency * i / RATE)
            out.append(0.5 * envelope * tone if frequency > 0 else 0.0)
    return out


def write(path, samples):
    path = os.path.join(TOP, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(wav(samples))


write("content/shot.wav", report(0.7, 0.012, 0.16, 0.6, 0.06, 12))
write("content/sound/rifleshot.wav", report(0.45, 0.006, 0.07, 0.35, 0.12, 30))
write("content/sound/RoundComplete.wav", notes([(880, 0.16), (0, 0.04), (698, 0.16), (0, 0.04), (587, 0.3)]))
write("content/sound/NextTarget.wav", notes([(660, 0.14), (0, 0.04), (880, 0.22)]))
write("content/sound/timedout.wav", notes([(196, 0.18), (0, 0.06), (196, 0.18)]))
# The shot sounds of the system configuration's list, lightest to heaviest after the two units'.
write("content/sound/shot(VKV4).wav", report(0.7, 0.012, 0.16, 0.6, 0.06, 41))
write("content/sound/shot(VKV3).wav", report(0.6, 0.010, 0.12, 0.5, 0.08, 42))
write("content/sound/shot1.wav", report(0.5, 0.008, 0.09, 0.4, 0.10, 43))
write("content/sound/shot2.wav", report(0.7, 0.014, 0.18, 0.65, 0.05, 44))
write("content/sound/shot3.wav", report(0.9, 0.016, 0.25, 0.7, 0.04, 45))
write("content/sound/shot4.wav", report(1.1, 0.020, 0.32, 0.75, 0.03, 46))


def spoken(path, text, cue):
    """The coaching step spoken by Debian's espeak-ng (22050 Hz mono, as it speaks; the coaching
    pages play through the system's media player, not the engine), after a short cue. Without
    espeak-ng the file already shipped stays as it is."""
    path = os.path.join(TOP, path)
    if shutil.which("espeak-ng") is None:
        print(f"espeak-ng is not installed: {path} kept")
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    voice = subprocess.run(["espeak-ng", "-v", "en-gb", "-s", "150", "--stdout", text], check=True,
                           capture_output=True).stdout
    rate = struct.unpack("<I", voice[24:28])[0]
    data = voice[44:]
    tone = b"".join(struct.pack("<h", int(round(v * 0.6 * 32767)))
                    for v in notes_at(cue, rate))
    body = tone + data
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    chunks = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(body)) + body
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(chunks)) + chunks)


def notes_at(parts, rate):
    """notes() at another sampling rate."""
    out = []
    for frequency, seconds in parts:
        n = int(seconds * rate)
        edge = int(0.01 * rate)
        for i in range(n):
            envelope = min(1.0, i / edge, (n - 1 - i) / edge)
            out.append(envelope * math.sin(2 * math.pi * frequency * i / rate) if frequency > 0 else 0.0)
    return out


# The coaching pages' spoken steps (content/Coaching/), each after a short cue.
spoken("content/Coaching/coach_watch.wav", "Watch the target.", [(523, 0.12), (0, 0.03), (784, 0.18), (0, 0.15)])
spoken("content/Coaching/coach_ready.wav", "Mount the gun, and look at your hold point.",
       [(392, 0.1), (0, 0.03), (659, 0.18), (0, 0.15)])


# ---- the cues played by name (content/sound/)

def decaying(parts, seconds, decay):
    """A struck tone: partials (frequency in Hz, share) under one exponential decay."""
    out = []
    for i in range(int(seconds * RATE)):
        t = i / RATE
        attack = min(1.0, t / 0.002)
        v = sum(share * math.sin(2 * math.pi * frequency * t) for frequency, share in parts)
        out.append(0.6 * attack * math.exp(-t / decay) * v)
    return out


def burst(seconds, decay, smooth, seed, level=0.8):
    """A click: noise, low-passed by smooth (1 keeps it white), under a fast decay."""
    rng = random.Random(seed)
    out, low = [], 0.0
    for i in range(int(seconds * RATE)):
        low += (rng.uniform(-1.0, 1.0) - low) * smooth
        out.append(level * low * math.exp(-(i / RATE) / decay))
    return out


def sweep(start, end, seconds, decay):
    """A falling or rising tone whose pitch glides from start to end Hz."""
    out, phase = [], 0.0
    n = int(seconds * RATE)
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * (start + (end - start) * i / n) / RATE
        out.append(0.6 * min(1.0, t / 0.003) * math.exp(-t / decay) * math.sin(phase))
    return out


def mix(length, *tracks):
    """Tracks (offset in seconds, samples) added into one of the given length, the end faded."""
    out = [0.0] * int(length * RATE)
    for offset, samples in tracks:
        at = int(offset * RATE)
        for i, v in enumerate(samples[:max(0, len(out) - at)]):
            out[at + i] += v
    fade = int(0.01 * RATE)
    for k in range(min(fade, len(out))):
        out[-1 - k] *= k / fade
    return out


write("content/sound/release.wav", notes([(1175, 0.1), (0, 0.03), (1568, 0.16)]))
write("content/sound/ding.wav", decaying([(1318, 1.0), (3637, 0.35), (7117, 0.12)], 0.9, 0.28))
write("content/sound/switch.wav", mix(0.2, (0, burst(0.05, 0.006, 0.5, 51)), (0.004, decaying([(190, 1.0)], 0.12, 0.03)),
                                      (0.07, burst(0.04, 0.004, 0.7, 52, 0.5))))
write("content/sound/reload.wav", mix(0.45, (0, burst(0.16, 0.08, 0.15, 61, 0.35)), (0.2, burst(0.04, 0.005, 0.6, 62)),
                                      (0.21, decaying([(640, 1.0), (1510, 0.4)], 0.1, 0.02)),
                                      (0.3, burst(0.05, 0.006, 0.5, 63))))
write("content/sound/duckhit.wav", mix(0.6, (0, burst(0.08, 0.01, 0.8, 71)),
                                       (0.01, decaying([(1760, 1.0), (4400, 0.25)], 0.55, 0.15))))
write("content/sound/duckmiss.wav", mix(0.5, (0, sweep(420, 110, 0.25, 0.09)), (0.02, burst(0.45, 0.12, 0.08, 81, 0.5))))

NUMBERS = range(0, 101)


def speak(text, voice):
    """text spoken by espeak-ng as 44100 Hz samples (it speaks at 22050 Hz: each sample is followed
    by the mean of it and the next), the silence before and after cut to 20 ms."""
    voiced = subprocess.run(["espeak-ng", "-v", voice, "-s", "165", "--stdout", text], check=True,
                            capture_output=True).stdout
    rate = struct.unpack("<I", voiced[24:28])[0]
    raw = [v / 32768.0 for (v,) in struct.iter_unpack("<h", voiced[44:44 + (len(voiced) - 44) // 2 * 2])]
    loud = [i for i, v in enumerate(raw) if abs(v) > 0.01]
    keep = int(0.02 * rate)
    raw = raw[max(0, loud[0] - keep):loud[-1] + keep] if loud else raw
    if rate == RATE:
        return raw
    assert rate * 2 == RATE, rate
    out = []
    for i, v in enumerate(raw):
        out.append(v)
        out.append((v + raw[i + 1]) / 2 if i + 1 < len(raw) else v / 2)
    return out


def spoken_set(folder, voice, phrases):
    if shutil.which("espeak-ng") is None:
        print(f"espeak-ng is not installed: the spoken cues in {folder} kept")
        return
    for name, text in phrases:
        write(f"{folder}/{name}.wav", speak(text, voice))
    for n in NUMBERS:
        write(f"{folder}/{n}.wav", speak(str(n), voice))


CUES = [("Score", "Score"), ("Scores", "Scores"), ("FinalScore", "Final score"), ("FinalScores", "Final scores"),
        ("AndOut", "and out"), ("NextShooter", "Next shooter"), ("SquadChange", "Squad, change positions"),
        ("toofar", "Too far"), ("pull", "Pull!")]
spoken_set("content/sound", "en-gb", CUES)
spoken_set("content/sound/USFemale", "en-us+f3",
           CUES + [("RoundComplete", "Round complete"), ("NextTarget", "Next target"), ("timedout", "Time out")])
with open(os.path.join(TOP, "content/sound/voice.ini"), "w", newline="\r\n") as f:
    f.write("[Voices]\nUSFemale=\n\n[USFemale]\nDescription=American English, a woman's voice\nDirectory=USFemale\n")
