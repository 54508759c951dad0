#!/usr/bin/env python3
"""The app's whole road walked with real input under a virtual X display.

Usage: shell_flow_test.py PATH_TO_TESSMOOR (inside xvfb-run, xdotool and openbox on PATH).

A fresh player: splash, main menu turned tall (its buttons sink) and landscape, the card library
opened in the landscape window and turned portrait while it shows, play, a whole game played with
the mouse in a landscape window (the board beside the draft), the window turned to portrait and back to landscape
mid-game, the result screen with the score and the set, restart, pause (Escape closes it), save and quit, the main
menu, play again: the saved-game dialog (Escape closes it), continue restores the game; back
in the main menu the settings (Escape closes them), the language menu and German: the main
menu, the saved-game dialog and the board show German texts; the play-mode menu closes with
Escape, and Escape on the bare main menu ends the program with exit code 0.
"""
import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tessmoor_window as tw  # noqa: E402

BINARY = None
SIZE = (600, 900)
LANDSCAPE = (1280, 720)
# Twice as tall as wide: the main menu's buttons sink by 120 world units.
TALL = (450, 900)
BAND = (12, 12, 16)
# The game's animations run three times as fast as the clock: a whole game takes a third of the time.
SPEED = 3

# World points of the controls on a 600 x 900 window (ratio 1.5: no tall-screen moves).
PLAY = (0, 230)
MODES = (0, 45)
PAUSE = (-610, 1052)
PAUSE_QUIT = (0, -270)
RESULT_RESTART = (-290, -740)
RESULT_QUIT = (290, -740)
SAVED_CONTINUE = (0, 0)


class WholeRoad(unittest.TestCase):
    def setUp(self):
        self.game = None

    def tearDown(self):
        if self.game:
            self.game.close()

    def start(self, **kwargs):
        self.game = tw.Game(BINARY, size=SIZE, speed=SPEED, **kwargs)
        return self.game

    def wait_menu(self, after):
        """Waits until the main menu has loaded and its overlay has faded."""
        _, i = self.game.wait_for(r"^SceneLoaded: MainScene$", after, 30)
        self.game.pause(1.0)
        return i

    def wait_board(self, after):
        """Waits until the game scene has dealt its draft (new or restored game) and settled."""
        _, i = self.game.wait_for(r"^SceneLoaded: GameScene$", after, 30)
        self.game.pause(4.0)
        return i

    def press_and_see(self, point, pattern, timeout=5):
        start = self.game.mark()
        self.game.click(*point)
        return self.game.wait_for(pattern, start, timeout)

    def escape_and_see(self, pattern, timeout=5):
        start = self.game.mark()
        self.game.key("Escape")
        return self.game.wait_for(pattern, start, timeout)

    def test_the_whole_road(self):
        # A player who has seen the tutorial: a fresh data folder would open it at Play.
        game = self.start(seed=tw.tutorial_shown())
        # The splash covers itself with the load overlay and opens the main menu.
        _, splash = game.wait_for(r"^Scene loaded: SplashScene$", 0, 30)
        game.wait_for(r"^Load scene: MainScene$", splash, 30)
        self.wait_menu(splash)
        menu = game.screenshot()
        self.assertTrue(menu.has_text("Play") and menu.has_text("Modes"), menu.texts)

        # Turned tall while the menu shows, the buttons sink by 120, as on a menu built tall.
        game.resize(*TALL)
        self.assertAlmostEqual(game.screenshot().targets["playButton"][1],
                               menu.targets["playButton"][1] - 120, delta=2)

        # The card library in the landscape window: the tabs stand in a column on the left, three
        # to a row; turned portrait while it shows, the six stand in one row across the top.
        game.resize(*LANDSCAPE)
        start = game.mark()
        game.click_target("libraryButton")
        game.wait_for(r"^Main menu: cards$", start, 5)
        game.pause(0.8)
        library = game.screenshot()
        self.assertTrue(library.has_text("Card library") and library.has_text("Pack 1"), library.texts)
        fire, wood = library.targets["TabFire"], library.targets["TabWood"]
        self.assertLess(fire[0], -500, "the tabs stand on the left")
        self.assertLess(wood[1], fire[1], "the last tab is on the second row")
        game.resize(*SIZE)
        turned = game.screenshot().targets
        self.assertEqual(turned["TabFire"][1], turned["TabWood"][1], "one row of tabs")
        self.assertLess(turned["TabFire"][0], 0)
        self.assertGreater(turned["TabWood"][0], 0)
        self.escape_and_see(r"^Back: CardsMenu$")
        game.pause(1.0)

        # Play in a landscape window: a whole normal game with the board left of the draft; the
        # window turns to portrait after the third placement and back after the sixth.
        game.resize(*LANDSCAPE)
        # The landscape menu stands in two columns: the play button is pressed where it is now.
        game.pause(0.5)
        start = game.mark()
        wide_menu = game.click_target("playButton")
        self.assertLess(wide_menu.targets["playButton"][0], 0, "the buttons stand in the left column")
        game.wait_for(r"^Main menu: play$", start, 5)
        board = self.wait_board(0)
        where = game.layout()
        self.assertEqual(where["shape"], "landscape")
        self.assertLess(where["board"][0], where["draft"][0], "the board stands left of the draft")
        wide = game.screenshot()
        for x in (2, LANDSCAPE[0] - 3):
            with self.subTest(edge=x):
                self.assertNotEqual(wide.at_pixel(x, LANDSCAPE[1] // 2), BAND, "no band at the window's side")
        self.assertTrue(wide.has_text("Score") and wide.has_text("pays"), wide.texts)
        shapes = []

        def turn_the_window(placed):
            if placed in (3, 6):
                game.resize(*(SIZE if placed == 3 else LANDSCAPE))
                shapes.append(game.layout()["shape"])

        placed = tw.play_until_game_over(game, board, timeout=200, between_turns=turn_the_window)
        self.assertGreaterEqual(placed, 7, "placements made with the mouse, in both layouts")
        self.assertEqual(shapes, ["phone", "landscape"])
        game.resize(*SIZE)
        m, _ = game.wait_for(r"^Result screen: score (\d+)$", board, 20)
        score = int(m.group(1))
        recorded, _ = game.wait_for(r"^Recorded a normal game of (\d+): 1 of 6 in the set$", board, 5)
        self.assertEqual(int(recorded.group(1)), score)
        game.wait_for(r"^Result screen: tally done$", board, 15)
        result = game.screenshot()
        self.assertTrue(result.has_text("Result") and result.has_text("Your set of six games"), result.texts)
        self.assertIn(str(score), result.texts, "the score is drawn")
        stored = game.stored_records()["highscoresData"]["highscoreList"]
        self.assertEqual([(e["score"], e["gameMode"]) for e in stored], [(score, 0)])

        # Restart deals a new game on the same board.
        self.press_and_see(RESULT_RESTART, r"^Result screen: restart$")
        game.wait_for(r"^Create Draft$", game.mark() - 1, 20)
        self.game.pause(2.5)

        # Pause: Escape closes it and the board takes input again; save and quit.
        self.game.press_until(PAUSE, r"^Pause$", r"^Pause menu$")
        self.escape_and_see(r"^Back: PauseMenu$")
        self.game.pause(1.2)
        self.game.press_until(PAUSE, r"^Pause$", r"^Pause menu$")
        self.game.pause(0.8)
        quit_at, _ = self.press_and_see(PAUSE_QUIT, r"^Pause menu: save and quit$")
        self.wait_menu(game.mark() - 1)
        self.assertTrue(game.stored_records()["generalSaveDataData"].get("gameState"), "the game is saved")

        # Play again: the saved-game dialog; Escape closes it; continue restores the game.
        self.press_and_see(PLAY, r"^Saved-game dialog$")
        self.game.pause(0.8)
        dialog = game.screenshot()
        self.assertTrue(dialog.has_text("You have a game in progress"), dialog.texts)
        self.escape_and_see(r"^Back: SaveLoadMenu$")
        self.game.pause(1.2)
        self.press_and_see(PLAY, r"^Saved-game dialog$")
        self.game.pause(0.8)
        start = game.mark()
        game.click(*SAVED_CONTINUE)
        game.wait_for(r"^Continue the saved normal game$", start, 30)
        self.wait_board(start)

        # Back to the menu. The settings close with Escape; through them the language German.
        self.game.press_until(PAUSE, r"^Pause$", r"^Pause menu$")
        self.game.pause(0.8)
        start = game.mark()
        game.click(*PAUSE_QUIT)
        self.wait_menu(start)
        game.click_target("settingsButton")
        game.wait_for(r"^Main menu: settings$", start, 5)
        self.game.pause(1.0)
        self.escape_and_see(r"^Back: SettingsMenu$")
        self.game.pause(1.2)
        game.click_target("settingsButton")
        self.game.pause(1.0)
        game.click_target("languageButton")
        self.game.pause(1.6)
        slider = game.screenshot().targets["languageSlider"]
        # A tap at the track's right end picks the last language, German.
        game.click(slider[0] + 250, slider[1])
        self.game.pause(0.5)
        start = game.mark()
        game.click_target("okButton")
        game.wait_for(r"^Language chosen: German$", start, 5)
        self.game.pause(1.5)
        while "okButton" in game.screenshot().targets or "languageButton" in game.screenshot().targets:
            game.key("Escape")
            self.game.pause(1.2)
        shot = game.screenshot()
        self.assertTrue(shot.has_text("Spielen") and shot.has_text("Modi"), shot.texts)
        self.assertEqual(game.preferences().get("language"), "German")

        # The board in German: the saved game once more.
        self.press_and_see(PLAY, r"^Saved-game dialog$")
        self.game.pause(0.8)
        self.assertTrue(game.screenshot().has_text("Fortsetzen"))
        start = game.mark()
        game.click(*SAVED_CONTINUE)
        self.wait_board(start)
        shot = game.screenshot()
        self.assertTrue(shot.has_text("Punkte") and shot.has_text("Runde"), shot.texts)

        # The play-mode menu closes with Escape, and Escape on the bare menu ends the program.
        self.game.press_until(PAUSE, r"^Pause$", r"^Pause menu$")
        self.game.pause(0.8)
        start = game.mark()
        game.click(*PAUSE_QUIT)
        self.wait_menu(start)
        self.press_and_see(MODES, r"^Play-mode menu$")
        self.game.pause(0.8)
        modes = game.screenshot()
        self.assertTrue(modes.has_text("Normales Spiel") and modes.has_text("Chaos-Spiel"), modes.texts)
        self.escape_and_see(r"^Back: PlayMenu$")
        self.game.pause(1.2)
        game.key("Escape")
        self.assertEqual(game.wait_exit(), 0, game.tail())


WINDOW_MANAGER = None


def setUpModule():
    global WINDOW_MANAGER
    WINDOW_MANAGER = tw.start_window_manager()


def tearDownModule():
    tw.stop_window_manager(WINDOW_MANAGER)


if __name__ == "__main__":
    BINARY = sys.argv[1]
    unittest.main(argv=[sys.argv[0], "-v"])
