#!/usr/bin/env python3
"""The window program's sound, seen from outside: under a virtual X display, with SDL's disk
audio driver writing what the program plays to a file that sox measures.

Usage: audio_window_test.py PATH_TO_TESSMOOR (inside xvfb-run, with sox on PATH).

The program is started twice: once with the disk driver, where the sounds it fires reach the
file, and once with a driver that does not exist, where it runs on in silence and says so
once in its log.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tessmoor_window as tw  # noqa: E402

BINARY = None
RATE = 44100
# A player past the first start, with both volumes at their first-start level.
SEED = {"setup": True, "soundVolume": 0.5, "musicVolume": 0.5}
# The main menu's play button, in world units of the canvas.
PLAY = (0, 230)


def levels(raw, start_seconds=0.0):
    """(peak dB, RMS dB) of the float stereo file from start_seconds on, as sox measures it."""
    out = subprocess.run(["sox", "-t", "raw", "-r", str(RATE), "-e", "floating-point", "-b", "32", "-c", "2",
                          raw, "-n", "trim", str(start_seconds), "stats"],
                         capture_output=True, text=True, check=True).stderr
    values = {}
    for line in out.splitlines():
        for key in ("Pk lev dB", "RMS lev dB"):
            if line.startswith(key):
                field = line.split()[3]
                values[key] = -1000.0 if "inf" in field else float(field)
    return values["Pk lev dB"], values["RMS lev dB"]


class AudioWindowTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tessmoor-audio-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def test_fired_sounds_reach_the_device(self):
        raw = os.path.join(self.folder, "audio.raw")
        env = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw}
        with tw.Game(BINARY, seed=SEED, env=env) as game:
            _, loaded = game.wait_for(r"^Bank Loaded: Master$", timeout=40)
            game.wait_for(r"^0\.5 / 0\.5$")
            # The main menu starts the music; it plays as soon as its data is read.
            game.wait_for(r"^Play Music: event:/Music/MusicGameplay$", timeout=40)
            # A button pressed once the bank is read sounds for certain.
            game.wait_for(r"^SceneLoaded: MainScene$", timeout=40)
            game.pause(1.0)  # the load overlay fades and the menu takes input
            mark = game.mark()
            game.click(*PLAY)
            game.wait_for(r"^Play Sound: event:/Sound/ButtonClick$", after=mark, timeout=10)
            # What was fired plays within the next blocks; give it a second of sound.
            time.sleep(1.5)
            self.assertIsNone(game.find(r"^Sound off"), game.tail())
            fired = [line for line in game.lines if line.startswith("Play Sound: ")]
        self.assertTrue(os.path.getsize(raw) > RATE * 8, "the device wrote less than a second")
        peak, rms = levels(raw)
        self.assertGreater(peak, -30, "the file holds no sound (fired: %s)" % fired[:5])
        self.assertLess(peak, 0.0, "the mix clips")
        # The music runs on under the menu: its last second holds sound throughout.
        seconds = os.path.getsize(raw) / (RATE * 8)
        _, last_rms = levels(raw, seconds - 1.0)
        self.assertGreater(last_rms, -45, "no music in the last second")

    def test_without_a_device_the_game_runs_silently_and_says_so_once(self):
        env = {"SDL_AUDIODRIVER": "no-such-driver"}
        with tw.Game(BINARY, seed=SEED, env=env) as game:
            game.wait_for(r"^Sound off: .*the game runs silently$", timeout=30)
            # The rest goes on: the bank's events are known and the sounds are still fired.
            game.wait_for(r"^Bank Loaded: Master$", timeout=40)
            game.wait_for(r"^Play (Sound|Music): event:/", timeout=40)
            game.alive()  # raises when the program has ended
            self.assertEqual(sum(1 for line in game.lines if line.startswith("Sound off")), 1)


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main(verbosity=2)
