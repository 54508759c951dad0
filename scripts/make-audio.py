#!/usr/bin/env python3
"""Makes the game's sound content: every sound event, the three music sections and the bank.

Everything is synthesised here from code (sines, bell partials, plucked strings and filtered
noise, all with soft attacks and tails), written as 16-bit WAV, and encoded to Ogg Vorbis
with sox. Nothing is sampled or taken from elsewhere; the same run gives the same sounds.

    scripts/make-audio.py [--out assets/audio]

writes <out>/Sound/<Name>.ogg for every sound event (<Name>-<step>.ogg for the steps of a
crystal's rising ticks), <out>/Music/{Menu,InGame,Scoreboard}.ogg
and <out>/Master.bank.json, which maps every event path to its file, length and level.

The sound world: one key (D major, A = 440 Hz), short and soft sounds, the menus and cards in
a neutral glass-and-paper voice, and each kingdom in a timbre of its own:
Fire a warm marimba, Water a soft vibrato sine, Wood a hollow kalimba, Snow a bright
glockenspiel, Stone a low bell, Desert a plucked string. The music loops eight bars at
100 beats a minute (a bar is 2.4 s); its three sections share the bar grid so that the game
can move between them on a bar line.
"""
import argparse
import json
import math
import os
import random
import subprocess
import sys
import tempfile
import wave
from array import array

SR = 44100
BEAT = 0.6
BAR = 4 * BEAT
MUSIC_BARS = 8

# The sound events by their number; the game's names, written as the game writes them.
SOUND_EVENTS = [
    "ButtonClick", "MenuOpen", "MenuClose", "MenuTutorial", "MenuTutorialChange", "MenuTutorialStart",
    "MenuScoreAppear", "MenuScoreFall", "MenuScoreRemove", "MenuScoreCounterAppear", "MenuScoreCounterFall",
    "NewHighscore", "TaskComplete", "ButtonLock", "ButtonUnlock", "CardLock", "ButtonRefresh", "CardSelect",
    "CardDeselect", "CardMoves", "CardLands", "CardDissapear", "DeckShuffle", "CardFlip", "CardSelectMenu",
    "CardRemove", "FireCrystalAppears", "WaterCrystalAppears", "WoodCrystalAppears", "SnowCrystalAppears",
    "StoneCrystalAppears", "DesertCrystalAppears", "ManaGemReduce", "ManaGemIncrease", "ManaGemDestroy",
    "GodCardLeave", "GodCardReturn", "GodTilePlace", "GodBoardPreview", "FireGodIncrease", "WaterGodIncrease",
    "WoodGodIncrease", "StoneGodIncrease", "SnowGodIncrease", "DesertGodIncrease", "FireCrystalIncrease",
    "WaterCrystalIncrease", "WoodCrystalIncrease", "StoneCrystalIncrease", "SnowCrystalIncrease",
    "DesertCrystalIncrease", "FireCrystalActive", "WaterCrystalActive", "WoodCrystalActive",
    "StoneCrystalActive", "SnowCrystalActive", "DesertCrystalActive", "AllCrystalComplete", "TileAppears",
    "BoardCompleted", "BoardFail",
]
KINGDOMS = ["Fire", "Water", "Wood", "Snow", "Stone", "Desert"]
MUSIC_SECTIONS = ["Menu", "InGame", "Scoreboard"]


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


# Notes of D major by name, octave 4 around middle C.
N = {"D3": 50, "E3": 52, "F#3": 54, "G3": 55, "A3": 57, "B3": 59, "C#4": 61, "D4": 62, "E4": 64, "F#4": 66,
     "G4": 67, "A4": 69, "B4": 71, "C#5": 73, "D5": 74, "E5": 76, "F#5": 78, "G5": 79, "A5": 81, "B5": 83,
     "C#6": 85, "D6": 86, "E6": 88, "F#6": 90, "A6": 93, "D2": 38, "G2": 43, "A2": 45, "B2": 47, "E2": 40,
     "F#2": 42}


def f(name):
    return midi(N[name])


# ---------------------------------------------------------------- building blocks

def silence(seconds):
    return array("f", bytes(4 * int(seconds * SR)))


def add(dst, src, at_seconds=0.0, gain=1.0):
    """Mixes src into dst from at_seconds on, growing dst when needed."""
    start = int(at_seconds * SR)
    need = start + len(src)
    if need > len(dst):
        dst.extend(array("f", bytes(4 * (need - len(dst)))))
    for i, v in enumerate(src):
        dst[start + i] += v * gain


def partial_tone(freq, seconds, partials, attack=0.004, decay=0.4, vibrato=0.0, vib_rate=5.0, glide=1.0):
    """A sum of partials (ratio, level, decay factor) under one envelope: a soft attack, an
    exponential decay with time constant `decay` (shorter for partials with a higher factor),
    and a short fade at the end so that nothing clicks. `glide` is the pitch ratio reached at
    the end."""
    n = int(seconds * SR)
    out = array("f", bytes(4 * n))
    a_n = max(1, int(attack * SR))
    tail = min(n, int(0.01 * SR))
    for ratio, level, dfac in partials:
        phase = 0.0
        tau = decay / dfac
        k = math.exp(-1.0 / (tau * SR))
        e = 1.0
        base = 2 * math.pi * freq * ratio / SR
        # Nothing above 12 kHz: the sounds stay soft.
        if base * SR / (2 * math.pi) > 12000:
            continue
        for i in range(n):
            g = 1.0 + (glide - 1.0) * (i / n)
            w = base * g
            if vibrato:
                w *= 1.0 + vibrato * math.sin(2 * math.pi * vib_rate * i / SR)
            phase += w
            out[i] += level * e * math.sin(phase)
            e *= k
    for i in range(a_n):
        out[i] *= i / a_n
    for i in range(tail):
        out[n - 1 - i] *= i / tail
    return out


def pluck(freq, seconds, brightness=0.5, seed=1):
    """A plucked string (Karplus-Strong): a burst of noise in a delay line that is smoothed on
    every pass."""
    rng = random.Random(seed)
    period = max(2, int(SR / freq))
    line = [rng.uniform(-1, 1) for _ in range(period)]
    # A softer pluck: the burst itself is smoothed first.
    for _ in range(int((1 - brightness) * 4)):
        line = [(line[i] + line[i - 1]) * 0.5 for i in range(period)]
    n = int(seconds * SR)
    out = array("f", bytes(4 * n))
    idx = 0
    for i in range(n):
        nxt = (idx + 1) % period
        v = line[idx]
        line[idx] = 0.996 * 0.5 * (v + line[nxt])
        out[i] = v
        idx = nxt
    attack = int(0.003 * SR)
    for i in range(attack):
        out[i] *= i / attack
    tail = int(0.02 * SR)
    for i in range(tail):
        out[n - 1 - i] *= i / tail
    return out


def noise_burst(seconds, low=0.2, high=0.9, attack=0.004, decay=0.05, seed=7, sweep=0.0):
    """Filtered noise: two one-pole low passes in a row (the `high` coefficient, lower is
    darker), less a slower one (`low`) for a band, with a swept cut-off when `sweep` is
    given."""
    rng = random.Random(seed)
    n = int(seconds * SR)
    out = array("f", bytes(4 * n))
    lp0 = lp1 = lp2 = 0.0
    k = math.exp(-1.0 / (decay * SR))
    e = 1.0
    a_n = max(1, int(attack * SR))
    for i in range(n):
        x = rng.uniform(-1, 1)
        # `high` 1 puts the cut-off near 3.5 kHz: paper, never hiss.
        c = min(0.99, max(0.01, 0.4 * (high + sweep * (i / n))))
        lp0 += c * (x - lp0)
        lp1 += c * (lp0 - lp1)
        lp2 += low * (lp1 - lp2)
        band = lp1 - lp2
        out[i] = band * e * (min(1.0, i / a_n))
        e *= k
    tail = min(n, int(0.01 * SR))
    for i in range(tail):
        out[n - 1 - i] *= i / tail
    return out


def normalise(buf, peak):
    top = max((abs(v) for v in buf), default=0.0)
    if top > 0:
        g = peak / top
        for i in range(len(buf)):
            buf[i] *= g
    return buf


# ---------------------------------------------------------------- the kingdoms' voices

def kingdom_note(kingdom, freq, seconds=0.6, level=1.0):
    if kingdom == "Fire":  # a warm marimba: strong fundamental, a quick fourth partial
        t = partial_tone(freq, seconds, [(1, 1.0, 1), (4.0, 0.35, 6), (9.9, 0.08, 12)], attack=0.002, decay=0.22)
    elif kingdom == "Water":  # a round sine with a slow vibrato and a rising glide
        t = partial_tone(freq, seconds, [(1, 1.0, 1), (2, 0.12, 2)], attack=0.02, decay=0.35, vibrato=0.006,
                         vib_rate=6.5, glide=1.03)
    elif kingdom == "Wood":  # a hollow kalimba: odd partials, short
        t = partial_tone(freq, seconds, [(1, 1.0, 1), (3, 0.3, 3), (5.4, 0.12, 6)], attack=0.002, decay=0.18)
    elif kingdom == "Snow":  # a glockenspiel: bright inharmonic bell partials, long shimmer
        t = partial_tone(freq * 2, seconds, [(1, 1.0, 1), (2.76, 0.4, 1.8), (5.4, 0.2, 3), (8.93, 0.08, 4)],
                         attack=0.001, decay=0.45)
    elif kingdom == "Stone":  # a low bell: deep and slow, heavy lower partials
        t = partial_tone(freq / 2, seconds, [(1, 1.0, 1), (2.0, 0.5, 1.4), (2.74, 0.35, 2), (4.1, 0.15, 3)],
                         attack=0.004, decay=0.5)
    else:  # Desert: a plucked string
        t = pluck(freq, seconds, brightness=0.75, seed=int(freq))
    return normalise(t, level)


# Major pentatonic steps over an octave.
CRYSTAL_STEPS = [1.0, 9 / 8, 5 / 4, 3 / 2, 5 / 3, 2.0]
# A crystal's ticks climb while they come less than this far apart.
CRYSTAL_STEP_RESET = 1.5

KINGDOM_ROOT = {"Fire": "D5", "Water": "F#5", "Wood": "A4", "Snow": "B4", "Stone": "D4", "Desert": "E5"}
KINGDOM_MOTIF = {"Fire": ["D5", "A5"], "Water": ["F#5", "B5"], "Wood": ["A4", "E5"],
                 "Snow": ["B4", "F#5"], "Stone": ["D4", "A4"], "Desert": ["E5", "B5"]}


# ---------------------------------------------------------------- the sounds

def ui_chime(notes, step=0.08, seconds=0.4, level=0.5, decay=0.25):
    out = silence(0)
    for i, n in enumerate(notes):
        add(out, partial_tone(f(n), seconds, [(1, 1.0, 1), (2.0, 0.15, 2), (3.0, 0.05, 3)], attack=0.004,
                              decay=decay), i * step)
    return normalise(out, level)


def flick(seed, seconds=0.09, level=0.35, high=0.6, decay=0.03):
    return normalise(noise_burst(seconds, low=0.05, high=high, decay=decay, seed=seed), level)


def make_sound(name):
    for k in KINGDOMS:
        if name == k + "CrystalAppears":
            out = silence(0)
            a, b = KINGDOM_MOTIF[k]
            add(out, kingdom_note(k, f(a), 0.7, 0.45))
            add(out, kingdom_note(k, f(b), 0.8, 0.45), 0.12)
            return normalise(out, 0.5)
        if name == k + "GodIncrease":
            return kingdom_note(k, f(KINGDOM_ROOT[k]), 0.35, 0.4)
        if name == k + "CrystalIncrease":
            # Short ticks in the kingdom's voice, from a fifth above its root up the
            # pentatonic scale: each value that reaches the crystal in quick succession
            # sounds one step higher.
            base = f(KINGDOM_ROOT[k]) * 1.5
            return [kingdom_note(k, base * r, 0.25, 0.3) for r in CRYSTAL_STEPS]
        if name == k + "CrystalActive":
            out = silence(0)
            root = f(KINGDOM_ROOT[k])
            for i, r in enumerate([1.0, 1.25, 1.5, 2.0]):
                add(out, kingdom_note(k, root * r, 0.9, 0.4), i * 0.07)
            add(out, ui_chime(["D6"], seconds=0.9, level=0.15, decay=0.5), 0.28)
            return normalise(out, 0.6)

    if name == "ButtonClick":
        out = partial_tone(f("A5"), 0.09, [(1, 1.0, 1), (2.0, 0.2, 3)], attack=0.002, decay=0.03)
        add(out, flick(3, 0.03, 0.2, decay=0.008))
        return normalise(out, 0.35)
    if name == "MenuOpen":
        return ui_chime(["D5", "F#5", "A5"], step=0.06, seconds=0.35, level=0.4)
    if name == "MenuClose":
        return ui_chime(["A5", "F#5", "D5"], step=0.06, seconds=0.35, level=0.35)
    if name == "MenuTutorial":
        return ui_chime(["B5", "F#6"], step=0.1, seconds=0.6, level=0.4, decay=0.35)
    if name == "MenuTutorialChange":
        return ui_chime(["F#5"], seconds=0.3, level=0.3, decay=0.15)
    if name == "MenuTutorialStart":
        return ui_chime(["D5", "A5", "D6"], step=0.1, seconds=0.6, level=0.4, decay=0.3)
    if name == "MenuScoreAppear":
        return normalise(partial_tone(f("D5"), 0.18, [(1, 1, 1), (2, 0.2, 2)], attack=0.003, decay=0.07,
                                      glide=1.5), 0.35)
    if name == "MenuScoreFall":
        out = partial_tone(f("D3"), 0.22, [(1, 1, 1), (2, 0.3, 2)], attack=0.003, decay=0.07, glide=0.7)
        add(out, flick(11, 0.05, 0.15, high=0.3))
        return normalise(out, 0.4)
    if name == "MenuScoreRemove":
        out = normalise(noise_burst(0.35, low=0.05, high=0.7, decay=0.15, seed=21, sweep=-0.6), 0.25)
        add(out, partial_tone(f("A4"), 0.35, [(1, 1, 1)], decay=0.12, glide=0.75), 0, 0.2)
        return normalise(out, 0.35)
    if name == "MenuScoreCounterAppear":
        return normalise(partial_tone(f("A5"), 0.15, [(1, 1, 1), (2, 0.2, 2)], attack=0.003, decay=0.06,
                                      glide=1.33), 0.3)
    if name == "MenuScoreCounterFall":
        return normalise(partial_tone(f("A4"), 0.12, [(1, 1, 1), (3, 0.1, 3)], attack=0.002, decay=0.04,
                                      glide=0.8), 0.3)
    if name == "NewHighscore":
        out = silence(0)
        for i, n in enumerate(["D5", "F#5", "A5", "D6"]):
            add(out, kingdom_note("Snow", f(n) / 2, 1.2, 0.4), i * 0.12)
            add(out, ui_chime([n], seconds=1.0, level=0.25, decay=0.5), i * 0.12)
        return normalise(out, 0.6)
    if name == "TaskComplete":
        out = ui_chime(["A5", "D6"], step=0.15, seconds=0.9, level=0.45, decay=0.45)
        return normalise(out, 0.5)
    if name == "ButtonLock":
        out = partial_tone(f("D4"), 0.2, [(1, 1, 1), (2.7, 0.3, 3)], attack=0.002, decay=0.06)
        add(out, partial_tone(f("A3"), 0.2, [(1, 1, 1), (2.7, 0.3, 3)], attack=0.002, decay=0.06), 0.07)
        return normalise(out, 0.4)
    if name == "ButtonUnlock":
        out = partial_tone(f("A3"), 0.2, [(1, 1, 1), (2.7, 0.3, 3)], attack=0.002, decay=0.06)
        add(out, partial_tone(f("D4"), 0.2, [(1, 1, 1), (2.7, 0.3, 3)], attack=0.002, decay=0.06), 0.07)
        return normalise(out, 0.4)
    if name == "CardLock":
        out = partial_tone(f("E6"), 0.25, [(1, 1, 1), (2.76, 0.4, 2), (5.4, 0.2, 3)], attack=0.001, decay=0.08)
        add(out, flick(5, 0.04, 0.2, high=0.8))
        return normalise(out, 0.3)
    if name == "ButtonRefresh":
        out = normalise(noise_burst(0.3, low=0.05, high=0.3, decay=0.12, seed=31, sweep=0.6), 0.3)
        add(out, ui_chime(["E5", "A5"], step=0.08, seconds=0.3, level=0.2))
        return normalise(out, 0.35)
    if name == "CardSelect":
        out = flick(41, 0.08, 0.3, high=0.7)
        add(out, partial_tone(f("E5"), 0.12, [(1, 1, 1)], attack=0.003, decay=0.04, glide=1.2), 0.0, 0.12)
        return normalise(out, 0.35)
    if name == "CardDeselect":
        out = flick(43, 0.08, 0.25, high=0.45)
        add(out, partial_tone(f("B4"), 0.12, [(1, 1, 1)], attack=0.003, decay=0.04, glide=0.85), 0.0, 0.1)
        return normalise(out, 0.3)
    if name == "CardMoves":
        return normalise(noise_burst(0.25, low=0.05, high=0.2, decay=0.1, seed=45, sweep=0.5), 0.25)
    if name == "CardLands":
        out = flick(47, 0.07, 0.3, high=0.35)
        add(out, partial_tone(f("D3"), 0.12, [(1, 1, 1)], attack=0.002, decay=0.04), 0, 0.2)
        return normalise(out, 0.3)
    if name == "CardDissapear":
        return normalise(noise_burst(0.3, low=0.05, high=0.8, decay=0.12, seed=49, sweep=-0.7), 0.25)
    if name == "DeckShuffle":
        out = silence(0)
        rng = random.Random(51)
        for i in range(12):
            add(out, flick(60 + i, 0.07, 0.3, high=rng.uniform(0.45, 0.75)), i * 0.1 + rng.uniform(0, 0.02))
        return normalise(out, 0.35)
    if name == "CardFlip":
        out = flick(71, 0.07, 0.3, high=0.65)
        add(out, partial_tone(f("A5"), 0.1, [(1, 1, 1)], attack=0.003, decay=0.03), 0.02, 0.1)
        return normalise(out, 0.32)
    if name == "CardSelectMenu":
        return flick(73, 0.06, 0.3, high=0.6)
    if name == "CardRemove":
        out = normalise(noise_burst(0.4, low=0.04, high=0.6, decay=0.15, seed=75, sweep=-0.5), 0.22)
        add(out, partial_tone(f("F#5"), 0.4, [(1, 1, 1)], attack=0.01, decay=0.15, glide=0.8), 0, 0.12)
        return normalise(out, 0.3)
    if name == "ManaGemReduce":
        out = partial_tone(f("A5"), 0.3, [(1, 1, 1), (2.76, 0.3, 2)], attack=0.002, decay=0.1)
        add(out, partial_tone(f("E5"), 0.35, [(1, 1, 1), (2.76, 0.3, 2)], attack=0.002, decay=0.12), 0.08)
        return normalise(out, 0.35)
    if name == "ManaGemIncrease":
        out = partial_tone(f("E5"), 0.3, [(1, 1, 1), (2.76, 0.3, 2)], attack=0.002, decay=0.1)
        add(out, partial_tone(f("A5"), 0.4, [(1, 1, 1), (2.76, 0.3, 2)], attack=0.002, decay=0.14), 0.08)
        return normalise(out, 0.4)
    if name == "ManaGemDestroy":
        out = silence(0)
        rng = random.Random(81)
        for i in range(7):
            fr = f("A6") * rng.uniform(0.7, 1.3)
            add(out, partial_tone(fr, 0.25, [(1, 1, 1), (2.76, 0.4, 2)], attack=0.001, decay=0.05),
                i * 0.025, rng.uniform(0.4, 1.0))
        add(out, flick(83, 0.12, 0.3, high=0.9, decay=0.05))
        return normalise(out, 0.35)
    if name == "GodCardLeave":
        out = normalise(noise_burst(0.25, low=0.05, high=0.3, decay=0.1, seed=91, sweep=0.5), 0.2)
        add(out, ui_chime(["D5", "A5"], step=0.05, seconds=0.3, level=0.25))
        return normalise(out, 0.35)
    if name == "GodCardReturn":
        out = normalise(noise_burst(0.25, low=0.05, high=0.7, decay=0.1, seed=93, sweep=-0.5), 0.2)
        add(out, ui_chime(["A5", "D5"], step=0.05, seconds=0.3, level=0.22))
        return normalise(out, 0.3)
    if name == "GodTilePlace":
        out = partial_tone(f("D3"), 0.35, [(1, 1, 1), (2, 0.3, 2)], attack=0.003, decay=0.1, glide=0.8)
        add(out, partial_tone(f("D5"), 0.2, [(1, 1, 1), (3, 0.3, 3)], attack=0.002, decay=0.05), 0.0, 0.3)
        add(out, flick(95, 0.05, 0.2, high=0.4))
        return normalise(out, 0.5)
    if name == "GodBoardPreview":
        return normalise(partial_tone(f("F#5"), 0.07, [(1, 1, 1)], attack=0.003, decay=0.02), 0.2)
    if name == "AllCrystalComplete":
        out = silence(0)
        notes = ["D4", "F#4", "A4", "D5", "F#5", "A5"]
        for i, k in enumerate(KINGDOMS):
            add(out, kingdom_note(k, f(notes[i]) * (2 if k == "Stone" else 1) / (2 if k == "Snow" else 1),
                                  1.6, 0.35), i * 0.1)
        add(out, ui_chime(["D6", "A6"], step=0.2, seconds=1.4, level=0.2, decay=0.6), 0.6)
        return normalise(out, 0.65)
    if name == "TileAppears":
        out = silence(0)
        for i, n in enumerate(["D5", "E5", "F#5", "A5", "B5", "D6", "E6", "F#6"]):
            add(out, partial_tone(f(n), 0.6, [(1, 1, 1), (2.76, 0.2, 2)], attack=0.01, decay=0.25),
                i * 0.18, 0.5 + 0.05 * i)
        return normalise(out, 0.35)
    if name == "BoardCompleted":
        out = silence(0)
        for i, n in enumerate(["D4", "A4", "D5", "F#5", "A5"]):
            add(out, partial_tone(f(n), 2.0, [(1, 1, 1), (2, 0.25, 1.5), (3, 0.1, 2)], attack=0.01, decay=0.8),
                i * 0.09)
        return normalise(out, 0.55)
    if name == "BoardFail":
        out = silence(0)
        for i, n in enumerate(["B4", "G4", "E4"]):
            add(out, partial_tone(f(n), 1.0, [(1, 1, 1), (2, 0.2, 1.5)], attack=0.01, decay=0.4), i * 0.22)
        return normalise(out, 0.45)
    raise SystemExit("no sound for " + name)


# ---------------------------------------------------------------- the music

def music_section(name):
    """Eight bars in D major, stereo, rendered into a ring so that every tail that runs past
    the end sounds again at the start: the loop is seamless."""
    total = int(MUSIC_BARS * BAR * SR)
    left = array("f", bytes(4 * total))
    right = array("f", bytes(4 * total))

    def ring(src, at, gain, pan):
        start = int(at * SR)
        gl = gain * math.cos((pan + 1) * math.pi / 4)
        gr = gain * math.sin((pan + 1) * math.pi / 4)
        for i, v in enumerate(src):
            j = (start + i) % total
            left[j] += v * gl
            right[j] += v * gr

    # Four chords, two bars each.
    if name == "Menu":
        chords = [["D3", "A3", "F#4"], ["B2", "F#3", "D4"], ["G2", "D3", "B3"], ["A2", "E3", "C#4"]]
    elif name == "InGame":
        chords = [["D3", "A3", "E4"], ["G2", "D3", "F#4"], ["E3", "B3", "D4"], ["A2", "E3", "G4"]]
    else:
        chords = [["G2", "D3", "B3"], ["A2", "E3", "C#4"], ["F#2", "C#4", "A3"], ["B2", "F#3", "D4"]]

    for c, chord in enumerate(chords):
        t0 = c * 2 * BAR
        if name == "Menu":
            # A soft pad held over both bars and a slow arpeggio on top.
            for k, n in enumerate(chord):
                pad = partial_tone(f(n), 2 * BAR + 1.5, [(1, 1, 1), (2, 0.3, 1), (3, 0.1, 1)], attack=0.8,
                                   decay=6.0, vibrato=0.002, vib_rate=0.3 + 0.1 * k)
                ring(pad, t0, 0.07, -0.4 + 0.4 * k)
            for b in range(8):
                n = chord[b % 3]
                note = partial_tone(f(n) * 2, 1.6, [(1, 1, 1), (2, 0.1, 2)], attack=0.01, decay=0.6)
                ring(note, t0 + b * BEAT, 0.09, 0.5 if b % 2 else -0.5)
        elif name == "InGame":
            # Sparse and lower, under the game's sounds: a bass on each bar and a plucked
            # ostinato in eighths, softly.
            for b in range(2):
                bass = partial_tone(f(chord[0]) / 2, BAR, [(1, 1, 1), (2, 0.2, 2)], attack=0.02, decay=0.9)
                ring(bass, t0 + b * BAR, 0.12, 0.0)
            for e in range(16):
                if e % 4 == 3:
                    continue
                n = chord[(e * 2) % 3]
                p = pluck(f(n) * 2, 0.7, brightness=0.6, seed=e + 10 * c)
                ring(p, t0 + e * BEAT / 2, 0.05, -0.3 if e % 2 else 0.3)
            pad = partial_tone(f(chord[1]), 2 * BAR + 1.0, [(1, 1, 1), (2, 0.2, 1)], attack=1.0, decay=6.0)
            ring(pad, t0, 0.03, 0.0)
        else:
            # Brighter and fuller: a pad, a bell melody and a glockenspiel sparkle.
            for k, n in enumerate(chord):
                pad = partial_tone(f(n), 2 * BAR + 1.5, [(1, 1, 1), (2, 0.4, 1), (4, 0.1, 1)], attack=0.5,
                                   decay=6.0)
                ring(pad, t0, 0.06, -0.5 + 0.5 * k)
            melody = [chord[2], chord[1], chord[2], chord[0]]
            for b, n in enumerate(melody):
                bell = partial_tone(f(n) * 2, 2.0, [(1, 1, 1), (2.76, 0.3, 2), (5.4, 0.1, 3)], attack=0.002,
                                    decay=0.8)
                ring(bell, t0 + b * BEAT * 2, 0.1, 0.2)
            for s in range(4):
                sp = partial_tone(f(chord[s % 3]) * 4, 0.8, [(1, 1, 1), (2.76, 0.3, 2)], attack=0.001, decay=0.3)
                ring(sp, t0 + (2 * s + 1) * BEAT + BEAT / 2, 0.04, -0.6 if s % 2 else 0.6)
    return left, right


# ---------------------------------------------------------------- writing

def write_wav(path, channels):
    frames = len(channels[0])
    data = array("h", bytes(2 * frames * len(channels)))
    for i in range(frames):
        for c, ch in enumerate(channels):
            v = max(-1.0, min(1.0, ch[i]))
            data[i * len(channels) + c] = int(round(v * 32767))
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(data.tobytes())


def encode(wav, ogg):
    subprocess.run(["sox", wav, "-C", "5", ogg], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "assets", "audio"))
    args = parser.parse_args()
    out = os.path.abspath(args.out)
    os.makedirs(os.path.join(out, "Sound"), exist_ok=True)
    os.makedirs(os.path.join(out, "Music"), exist_ok=True)
    events = []
    with tempfile.TemporaryDirectory() as tmp:
        for old in os.listdir(os.path.join(out, "Sound")):
            os.remove(os.path.join(out, "Sound", old))
        for name in SOUND_EVENTS:
            made = make_sound(name)
            steps = made if isinstance(made, list) else [made]
            files = []
            for i, buf in enumerate(steps):
                file = name + (".ogg" if len(steps) == 1 else "-%d.ogg" % i)
                wav = os.path.join(tmp, file + ".wav")
                write_wav(wav, [buf])
                encode(wav, os.path.join(out, "Sound", file))
                files.append("Sound/" + file)
            event = {"path": "event:/Sound/" + name, "bus": "bus:/Master/Sound",
                     "length": round(max(len(b) for b in steps) / SR + 0.05, 3), "volume": 1.0}
            if len(files) == 1:
                event["file"] = files[0]
            else:
                event["steps"] = files
                event["resetSeconds"] = CRYSTAL_STEP_RESET
            events.append(event)
            print("sound", name, "%.2f s" % (max(len(b) for b in steps) / SR), file=sys.stderr)
        sections = []
        for name in MUSIC_SECTIONS:
            left, right = music_section(name)
            wav = os.path.join(tmp, name + ".wav")
            write_wav(wav, [left, right])
            encode(wav, os.path.join(out, "Music", name + ".ogg"))
            sections.append("Music/" + name + ".ogg")
            print("music", name, "%.2f s" % (len(left) / SR), file=sys.stderr)
    events.append({"path": "event:/Music/MusicGameplay", "bus": "bus:/Master/Music", "sections": sections,
                   "parameter": "MusicScene", "barSeconds": BAR, "crossfadeSeconds": 0.25, "volume": 1.0})
    with open(os.path.join(out, "Master.bank.json"), "w") as bank:
        json.dump({"name": "Master", "events": events}, bank, indent=1)
        bank.write("\n")


if __name__ == "__main__":
    main()
