#!/usr/bin/env python3
"""The chaos road walked with real input under a virtual X display.

Usage: chaos_window_test.py PATH_TO_TESSMOOR (inside xvfb-run, xdotool and openbox on PATH).

A player who has seen the tutorial: main menu, the play-mode menu's chaos game opens the chaos
selection, which says that no god holds a card yet; 36 drags put every god on a card (the list scrolled with the
wheel between kingdoms), a long press takes one god off and a drag puts it back; play starts
the chaos game, whose saved record deals exactly the 36 chosen cards with the looks of their
places; the whole game is played with the mouse and the result screen records it in the chaos
set.
"""
import json
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tessmoor_window as tw  # noqa: E402

BINARY = None
SIZE = (600, 900)
# The program's engine time runs this many times faster than the clock.
SPEED = 3

# The canvas shows 2304 units of height in a 600 x 900 window: the screens' top edge is at
# 1152 and their bottom at -1152.
TOP, BOTTOM = 1152.0, -1152.0
TAB_Y = TOP - 330
GOD_Y = TOP - 560
LIST_TOP = TOP - 740
ROW_HEIGHT = 480
PLAY = (0, BOTTOM + 130)
# Three notches of the wheel scroll the list by one row.
NOTCHES_PER_ROW = 3
KINGDOMS = ["Fire", "Water", "Stone", "Desert", "Snow", "Wood"]
GOD_NAMES = ["Fire", "Water", "Wood", "Desert", "Stone", "Snow"]


# The card names in the order of their numbers.
CARD_NAMES = (["FireCreature%d" % n for n in (1, 2, 3, 5, 6, 8, 9, 10, 11, 12)] +
              ["WaterCreature%d" % n for n in range(1, 13)] + ["WoodCreature%d" % n for n in range(1, 11)] +
              ["DesertCreature%d" % n for n in range(1, 12)] + ["StoneCreature%d" % n for n in range(1, 12)] +
              ["SnowCreature%d" % n for n in range(1, 11)])
assert len(CARD_NAMES) == 64


def row_x(i):
    return (i - 2.5) * 230


def card_point(column, row):
    """The middle of a list card in the two rows at the top of the list's window."""
    return ((column - 1) * 470, LIST_TOP - 10 - (row + 0.5) * ROW_HEIGHT)


def place_god_name(k):
    return GOD_NAMES[k // 6] + str(k % 6)


def place_look(k):
    """The look a card chosen for place k carries in the game: its kingdom index and position."""
    return KINGDOMS[k // 6] + str(k % 6)


class ChaosRoad(unittest.TestCase):
    def setUp(self):
        self.game = tw.Game(BINARY, size=SIZE, seed=tw.tutorial_shown(), speed=SPEED)

    def tearDown(self):
        self.game.close()

    def wheel_down(self, notches):
        x, y = self.game.pixel(0, LIST_TOP - 300)
        tw.xdotool("mousemove", "--window", self.game.window, x, y)
        for _ in range(notches):
            tw.xdotool("click", "5")
            time.sleep(0.03)

    def put_god(self, k, point):
        start = self.game.mark()
        self.game.drag((row_x(k % 6), GOD_Y), point, steps=5, step_pause=0.025)
        self.game.wait_for(r"^Chaos god %s on (\w+)$" % place_god_name(k), start, 5)
        self.game.pause(0.3)

    def test_choose_every_god_and_play_the_chaos_deck(self):
        game = self.game
        game.wait_for(r"^SceneLoaded: MainScene$", 0, 30)
        # Both menus slide in; on a loaded machine a click at a fixed moment can fall while
        # the button is still passing through, so each is clicked where it stands still.
        start = game.mark()
        game.click_target("modesButton", still=True)
        game.wait_for(r"^Play-mode menu$", start, 5)
        start = game.mark()
        game.click_target("constructedButton", still=True)
        game.wait_for(r"^Play menu: chaos deck$", start, 5)
        game.wait_for(r"^The chaos deck cannot be played yet: 0 of 36 gods hold a card$", start, 5)
        game.pause(0.9)
        empty = game.screenshot()
        self.assertTrue(empty.has_text("Drag every god"), empty.texts)

        # Each kingdom's six gods onto the six cards at the top of the list, then the wheel
        # brings the next two rows up.
        for g in range(6):
            if g:
                game.click(row_x(g), TAB_Y)
                game.pause(0.35)
            for i in range(6):
                self.put_god(g * 6 + i, card_point(i % 3, i // 3))
            if g < 5:
                self.wheel_down(2 * NOTCHES_PER_ROW)
                game.pause(0.3)
        # A long press takes the last god off its card; a drag puts it back.
        god_on_card = card_point(2, 1)
        god_on_card = (god_on_card[0], god_on_card[1] + 76)
        start = game.mark()
        game.move_to(*god_on_card)
        tw.xdotool("mousedown", "1")
        # Held well past the press's 1.3 s: the calm window runs ten frames a second, and the
        # release must not come in the frame before the press is complete.
        game.pause(2.5)
        tw.xdotool("mouseup", "1")
        # The press is over; a loaded machine may take its time to say so.
        game.wait_for(r"^Chaos god Snow5 off its card$", start, 10)
        game.pause(0.3)
        self.put_god(35, card_point(2, 1))

        general = game.stored_records()["generalSaveDataData"]
        deck = general["chaosDeck"]
        self.assertEqual(len(deck), 36)
        self.assertTrue(all(r["isInUse"] for r in deck))
        self.assertEqual([r["godName"] for r in deck], list(range(36)))
        chosen = {r["cardName"]: place_look(k) for k, r in enumerate(deck)}
        self.assertEqual(len(chosen), 36, "36 different cards")

        start = game.mark()
        game.click(*PLAY)
        game.wait_for(r"^Chaos menu: play$", start, 5)
        _, board = game.wait_for(r"^SceneLoaded: GameScene$", start, 30)
        game.wait_for(r"^Create chaos deck from the chosen gods\.$", start, 10)
        # The saved game deals the chosen cards with the looks of their places, in its own mode.
        deadline = time.time() + 20
        while not game.stored_records()["generalSaveDataData"].get("gameState") and time.time() < deadline:
            time.sleep(0.2)
        state = json.loads(game.stored_records()["generalSaveDataData"]["gameState"])
        self.assertEqual(state["gameMode"], "chaos")
        dealt = {CARD_NAMES.index(c["cardName"]): c["godName"] for c in state["generatedDeck"]}
        self.assertEqual(dealt, chosen)

        tw.play_until_game_over(game, board, timeout=150)
        game.wait_for(r"^Recorded a chaos game of (\d+): 1 of 6 in the set$", board, 20)
        scores = game.stored_records()["highscoresData"]["highscoreList"]
        self.assertEqual([e["gameMode"] for e in scores], [2])


if __name__ == "__main__":
    BINARY = sys.argv.pop(1)
    unittest.main()
