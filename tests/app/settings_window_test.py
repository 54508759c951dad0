#!/usr/bin/env python3
"""The settings, the language switch, full screen and the cross promotion walked with real input
under a virtual X display.

Usage: settings_window_test.py PATH_TO_TESSMOOR PATH_TO_TESSMOOR_SERVER
(inside xvfb-run, with xdotool and openbox on PATH).

A fresh player opens the settings from the main menu, moves the sound slider (stored at once),
turns full screen on and off (stored, also by F11), opens the language menu, slides to German and
presses OK: the main menu behind is German at once, without a restart. The cross-promotion panel
fetches the sample list from a web service on loopback and shows its games with their icons;
Escape closes it and the settings; the board is German as well; after save and quit, Escape on the
main menu ends the program with exit code 0.
"""
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tessmoor_window as tw  # noqa: E402

BINARY = None
SERVER = None
SIZE = (600, 900)

# World points on a 600 x 900 window (ratio 1.5: no tall-screen moves). A fresh player's main menu
# has the settings and the cross-promotion buttons side by side under the two big ones. The panels
# slide to the screen's middle; the settings card is 1905 units tall with six buttons in a window
# (energy, full screen, language, tutorial, cloud save, sign-in).
PLAY = (0, 230)
PAUSE = (-610, 1052)
PAUSE_QUIT = (0, -270)
SETTINGS = (-190, -140)
CROSS_PROMO = (190, -140)
SETTINGS_TOP = 1905 / 2
SOUND_SLIDER = (0, SETTINGS_TOP - 420)
SLIDER_HALF = 320
FULL_SCREEN = (0, SETTINGS_TOP - 870 - 175)
LANGUAGE = (0, SETTINGS_TOP - 870 - 350)
LANGUAGE_SLIDER_GERMAN = (260, 10)
LANGUAGE_OK = (0, -330)


class SettingsRoad(unittest.TestCase):
    def setUp(self):
        self.server_dir = tempfile.mkdtemp(prefix="tessmoor-server-")
        self.server, self.url = tw.start_server(SERVER, self.server_dir)
        self.game = tw.Game(BINARY, size=SIZE, args=["--server", self.url])

    def tearDown(self):
        self.game.close()
        self.server.terminate()
        self.server.wait(timeout=10)
        shutil.rmtree(self.server_dir, ignore_errors=True)

    def stored(self, key, check, timeout=5.0):
        """Waits until the stored preference `key` passes `check` (the log line comes first)."""
        deadline = time.time() + timeout
        while True:
            value = self.game.preferences().get(key)
            if check(value):
                return value
            if time.time() > deadline:
                self.fail("the stored %s is %r" % (key, value))
            time.sleep(0.05)

    def settle(self, target, expected_y, timeout=20.0):
        """Waits until a panel has slid into place: its control `target` is reported at the
        expected height (a loaded machine draws few frames, so a fixed pause is not enough)."""
        deadline = time.time() + timeout
        while True:
            start = self.game.mark()
            self.game.screenshot()
            found = self.game.find(r"^Touch target: %s (-?[\d.]+) (-?[\d.]+)$" % target, start, 2.0)
            if found and abs(float(found[0].group(2)) - expected_y) < 3:
                return
            if time.time() > deadline:
                self.fail("%s never reached %s:\n%s" % (target, expected_y, self.game.tail()))
            self.game.pause(0.3)

    def test_settings_language_and_cross_promotion(self):
        game = self.game
        game.wait_for(r"^SceneLoaded: MainScene$", 0, 40)
        game.pause(1.2)
        menu = game.screenshot()
        self.assertTrue(menu.has_text("Play"), menu.texts)

        self.game.press_until(SETTINGS, r"^\d\.\d\d / \d\.\d\d$")
        self.settle("soundSlider", SOUND_SLIDER[1])
        shot = game.screenshot()
        self.assertTrue(shot.has_text("Settings") and shot.has_text("Energy saving: off"), shot.texts)
        tw.keep_screenshot(shot, "window-settings")

        # The sound slider, pressed at three quarters of its track: stored at once.
        start = game.mark()
        game.click(SOUND_SLIDER[0] + SLIDER_HALF // 2, SOUND_SLIDER[1])
        game.wait_for(r"^soundVolume: 0\.7\d$", start)
        self.stored("soundVolume", lambda v: v is not None and abs(v - 0.75) <= 0.02)

        # Full screen from the menu, then back with F11: both kept in the store.
        start = game.mark()
        game.click(*FULL_SCREEN)
        game.wait_for(r"^Full screen on$", start)
        self.stored("fullScreen", lambda v: v is True)
        _, on = game.wait_for(r"^Window \d+x\d+ ", start)
        game.pause(0.5)
        game.key("F11")
        game.wait_for(r"^Full screen off$", on)
        game.wait_for(r"^Window 600x900 ", on)
        game.pause(0.5)
        self.stored("fullScreen", lambda v: v is False)

        # The language menu: German, OK; the menu behind speaks German at once.
        self.game.press_until(LANGUAGE, r"^Language: English$")
        self.settle("languageSlider", LANGUAGE_SLIDER_GERMAN[1])
        game.drag((-260, 10), LANGUAGE_SLIDER_GERMAN)
        game.pause(0.2)
        start = game.mark()
        game.click(*LANGUAGE_OK)
        game.wait_for(r"^Language chosen: German$", start)
        game.pause(1.2)
        self.stored("language", lambda v: v == "German")
        german = game.screenshot()
        self.assertTrue(german.has_text("Spielen"), german.texts)
        self.assertFalse(german.has_text("Play"), german.texts)
        tw.keep_screenshot(german, "window-menu-german")

        # The cross promotion: the sample list from the service, its icons downloaded.
        start = game.mark()
        self.game.press_until(CROSS_PROMO, r"^Main menu: cross promotion$")
        for name in ("Ember Orchard", "Moss and Lantern", "Tidewalker"):
            game.wait_for(r"^Cross promo game: %s$" % name, start, 15)
        game.pause(1.5)
        promo = game.screenshot()
        self.assertTrue(promo.has_text("Mehr von unseren Spielen") and promo.has_text("Tidewalker"), promo.texts)
        tw.keep_screenshot(promo, "window-crosspromo")
        icons = os.path.join(game.data_dir, "promo-icons")
        self.assertEqual(len(os.listdir(icons)), 3)
        start = game.mark()
        game.key("Escape")
        game.wait_for(r"^Close$", start)
        game.pause(1.2)

        # Settings again (in German), closed by Escape; Escape on the menu ends the program.
        self.game.press_until(SETTINGS, r"^\d\.\d\d / \d\.\d\d$")
        self.settle("soundSlider", SOUND_SLIDER[1])
        shot = game.screenshot()
        self.assertTrue(shot.has_text("Einstellungen"), shot.texts)
        game.key("Escape")
        game.pause(1.2)

        # The board speaks German too; save and quit back to the menu, where Escape ends.
        start = game.mark()
        self.game.press_until(PLAY, r"^Main menu: play$")
        game.wait_for(r"^SceneLoaded: GameScene$", start, 30)
        # A fresh player's first game is the tutorial: its first bubble speaks German.
        game.wait_for(r"^Tutorial waits for a tap: intro / 1$", start, 30)
        board = game.screenshot()
        self.assertTrue(any(t.startswith("Willkommen in Tessmoor") for t in board.texts), board.texts)
        tw.keep_screenshot(board, "window-board-german")
        # The pause button answers once the deal is over and the board takes input.
        game.press_until(PAUSE, r"^Pause menu$", wait=1.0)
        game.pause(0.8)
        game.press_until(PAUSE_QUIT, r"^SceneLoaded: MainScene$", wait=3.0)
        game.pause(1.2)
        game.key("Escape")
        self.assertEqual(game.wait_exit(), 0, game.tail())


WINDOW_MANAGER = None


def setUpModule():
    global WINDOW_MANAGER
    WINDOW_MANAGER = tw.start_window_manager()


def tearDownModule():
    tw.stop_window_manager(WINDOW_MANAGER)


if __name__ == "__main__":
    BINARY, SERVER = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"])
