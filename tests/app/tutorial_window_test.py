#!/usr/bin/env python3
"""The tutorial in the window, played by real mouse input under a virtual X display.

Usage: tutorial_window_test.py PATH_TO_TESSMOOR (inside xvfb-run, with xdotool on PATH).

A fresh data folder: the main menu without the screens a new player does not need yet; Play
opens the tutorial. The test taps through every step, makes the placement
and the lock the script asks for at the places its arrows point to (the program logs where
each arrow stands and what it points at), and on the way tries what must change nothing:
clicks while a step still runs, Escape, a drop on a tile the step did not ask for, a resize
in the middle of a step. The arrows are looked for in screenshots where the log says they
are. The pause menu opened in a step keeps the script still, and opened during the hand-over
gives the board its input back when it closes. After the end a normal game follows and the
flag is stored; save and quit leads to the main menu in its full layout, and so does a second
start. With TUTORIAL_SHOTS set to a folder, the screenshots looked at are copied there.
"""
import os
import re
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tessmoor_window as tw  # noqa: E402

BINARY = None
# The shape the whole-road test uses too: the menus' controls stand at these world points.
SIZE = (600, 900)
PLAY = (0, 230)
PAUSE = (-610, 1052)
PAUSE_QUIT = (0, -270)
# Below the pause menu's panel: no control there.
BESIDE_PAUSE_MENU = (0, -1050)
# Game time runs this much faster than real time: the script's waits add up to over a
# minute and a half otherwise. The input stays real mouse events.
SCALE = 3.0


def pause(game_seconds):
    time.sleep(game_seconds / SCALE)

# The script's steps in order, topic by topic.
ORDER = [(topic, step) for topic, count in
         [("intro", 3), ("powercrystals", 5), ("cards", 8), ("manabar", 11), ("crystalscore", 9),
          ("locking", 6), ("refresh", 5), ("gameend", 4)]
         for step in range(1, count + 1)]

WAITS = re.compile(r"^Tutorial waits for a tap: (\w+) / (\d+)$")
HAND_OVER = re.compile(r"^Tutorial hand-over: (\w+) / (\d+)$")
STEP = re.compile(r"^Tutorial Step: (\w+) / (\d+)$")
ARROW = re.compile(r"^Tutorial arrow: (\w+) at (-?\d+) (-?\d+) to (.+) at (-?\d+) (-?\d+)$")
# The steps before those that run for seconds.
LONG_STEP_BEFORE = {("intro", 2), ("powercrystals", 3), ("refresh", 2)}
# A place that is no control: the middle of the board, under the bubbles.
NEUTRAL = (0, 200)
ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def board_offset(from_xy, to_xy):
    """World offset between two grid tiles, from the board layout."""
    import json
    with open(os.path.join(ASSETS, "data", "BoardLayout.json")) as f:
        tiles = {(t["x"], t["y"]): t["position"] for t in json.load(f)["board"]["tiles"]}
    a, b = tiles[from_xy], tiles[to_xy]
    return b[0] - a[0], b[1] - a[1]


# From the tile the lesson points at (1, 4) to the board's middle tile (2, 2).
MIDDLE_FROM_FREE = board_offset((1, 4), (2, 2))


def is_arrow_gold(rgb):
    r, g, b = rgb
    return r > 200 and 130 < g < 250 and b < 170 and r - b > 90


class TutorialWindow(unittest.TestCase):
    def setUp(self):
        # A fresh data folder of the test's own, so that it outlives the first start.
        self.data_dir = tempfile.mkdtemp(prefix="tessmoor-tutorial-")
        self.addCleanup(shutil.rmtree, self.data_dir, True)
        self.game = tw.Game(BINARY, size=SIZE, data_dir=self.data_dir, speed=SCALE)
        self.addCleanup(self.game.close)
        self.pos = 0
        # What each arrow points at, by name, in world units, as logged when it appeared.
        self.targets = {}

    # --- reading the script from the log ----------------------------------------------------

    def next_event(self, timeout=20):
        """The next wait for a tap, hand-over or end, with the arrows logged before it."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            lines = self.game.lines
            while self.pos < len(lines):
                line = lines[self.pos]
                self.pos += 1
                arrow = ARROW.match(line)
                if arrow:
                    self.targets[arrow.group(4)] = (int(arrow.group(5)), int(arrow.group(6)))
                    self.arrows.append((arrow.group(1), int(arrow.group(2)), int(arrow.group(3))))
                for kind, pattern in (("waits", WAITS), ("hand-over", HAND_OVER)):
                    m = pattern.match(line)
                    if m:
                        return kind, (m.group(1), int(m.group(2)))
                if line == "Tutorial end":
                    return "end", None
            self.game.alive()
            time.sleep(0.05)
        self.fail("the tutorial stopped after log line %d:\n%s" % (self.pos, self.game.tail()))

    def drag_path(self, points, step_pause=0.03):
        """Presses at the first world point, moves through the others, releases at the last."""
        game = self.game
        x, y = game.pixel(*points[0])
        tw.xdotool("mousemove", "--window", game.window, x, y)
        time.sleep(0.1)
        tw.xdotool("mousedown", "1")
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            for k in range(1, 7):
                time.sleep(step_pause)
                px, py = game.pixel(ax + (bx - ax) * k / 6, ay + (by - ay) * k / 6)
                tw.xdotool("mousemove", "--window", game.window, px, py)
        time.sleep(0.3)
        tw.xdotool("mouseup", "1")

    def assert_arrows_drawn(self, shot, where):
        if os.environ.get("TUTORIAL_SHOTS"):
            shutil.copy(shot.path, os.path.join(os.environ["TUTORIAL_SHOTS"], where.replace(" / ", "-") + ".png"))
        for direction, x, y in self.arrows:
            # The arrow's tip is at (x, y); its body lies behind the tip.
            dx, dy = {"bottom": (0, 60), "up": (0, -60), "left": (60, 0), "right": (-60, 0)}[direction]
            seen = shot.at_world(x + dx, y + dy)
            self.assertTrue(is_arrow_gold(seen), "%s: no arrow at (%d, %d), %s there" % (where, x + dx, y + dy, seen))

    # --- the test -------------------------------------------------------------------------------

    def open_and_close_pause(self, closing):
        """Opens the pause menu with its button; `closing` closes it again (Escape or a click)."""
        game = self.game
        mark = game.mark()
        game.click(*PAUSE)
        game.wait_for(r"^Pause menu$", mark, 5)
        pause(0.8)
        closing()
        pause(1.2)  # the menu slides away

    def test_a_new_player_plays_the_tutorial_to_its_end_by_mouse(self):
        game = self.game
        _, menu_at = game.wait_for(r"^SceneLoaded: MainScene$", 0, 30)
        pause(1.0)
        first_menu = game.screenshot()
        self.assertTrue(first_menu.has_text("Play"), first_menu.texts)
        self.assertFalse(first_menu.has_text("Cards"), "the card library waits until after the tutorial")
        game.click(*PLAY)
        self.pos = menu_at
        expected = list(ORDER)
        self.arrows = []
        resized = False
        while True:
            kind, at = self.next_event()
            if kind == "end":
                break
            topic, step = at
            if kind == "waits":
                self.assertTrue(expected, "a step after the last one: %s" % (at,))
                self.assertEqual(at, expected.pop(0), "the steps out of order")
            if at == ("powercrystals", 1) or at == ("manabar", 5):
                pause(1.2)  # the arrows fade in over a second
                self.assert_arrows_drawn(game.screenshot(), "%s / %d" % at)
            if at == ("cards", 2):
                # Paused: a click beside the menu is no tap; Escape closes the menu.
                def click_then_escape():
                    game.click(*BESIDE_PAUSE_MENU)
                    pause(0.5)
                    self.assertIsNone(game.find(r"^Continue: cards / 2$", self.pos), "a click while paused continued")
                    game.key("Escape")
                self.open_and_close_pause(click_then_escape)
            if kind == "hand-over" and topic == "manabar":
                # The pause menu takes the board's input; closing it gives the input back.
                self.open_and_close_pause(lambda: game.key("Escape"))
                card, tile = self.targets["AffinityIcon"], self.targets["boardHex 1,4"]
                lifted = (card[0], card[1] + 250)
                # Drops the step did not ask for: beside the board, where no tile is, which
                # sends the god back; then on the board's middle tile, which three crystals
                # point at: the god goes there when the current gem pays for it, else back.
                self.drag_path([card, lifted, (-700, tile[1] + 100)])
                pause(1.5)
                self.assertIsNone(game.find(r"^Move To Board$", self.pos), "a drop beside the board was taken")
                middle = (tile[0] + MIDDLE_FROM_FREE[0], tile[1] + MIDDLE_FROM_FREE[1])
                self.drag_path([card, lifted, middle])
                pause(2.0)
                if game.find(r"^Move To Board$", self.pos) is None:
                    self.drag_path([card, lifted, tile])
                continue
            if kind == "hand-over" and topic == "locking":
                card = self.targets["AffinityIcon"]
                game.click(*self.targets["lockButton"])
                pause(1.0)
                # The affinity icon sits in the card's top right corner.
                game.click(card[0] - 120, card[1] - 150)
                continue
            # Bad input that must change nothing: Escape, and at some steps a resize and clicks
            # while the next step is still running.
            game.key("Escape")
            time.sleep(0.2)
            mark = game.mark()
            game.click(*NEUTRAL)
            if at == ("powercrystals", 2):
                tw.xdotool("windowsize", game.window, 700, 900)
                game.resized(700, 900)
                resized = True
            elif at == ("cards", 1) and resized:
                tw.xdotool("windowsize", game.window, *SIZE)
                game.resized(*SIZE)
            if at in LONG_STEP_BEFORE:
                # The next step runs for seconds (the board's build-up, four icon reveals,
                # the refresh): clicks meanwhile are not taps of the script.
                game.wait_for(r"^Tutorial Step: ", mark, 10)
                for _ in range(2):
                    pause(0.2)
                    game.click(*NEUTRAL)
            # Arrows shown by the next step are those looked for.
            if at in (("intro", 3), ("manabar", 4)):
                self.arrows = []
        self.assertEqual(expected, [], "steps the script never reached")

        # A normal game follows: the HUD is back and the board takes the player's input.
        game.wait_for(r"^Score: 0$", self.pos, 20)
        records = game.stored_records()
        self.assertTrue(records["generalSaveDataData"].get("hasShownTutorialIntroduction"))
        pause(4.0)
        shot = game.screenshot()
        self.assertTrue(shot.has_text("Score"), "the score is shown again: %s" % shot.texts)
        # Save and quit: the main menu in its full layout. The pause button answers once the
        # new game has dealt and waits for the player.
        mark = game.mark()
        for _ in range(40):
            game.click(*PAUSE)
            time.sleep(0.5)
            if game.find(r"^Pause menu$", mark):
                break
        game.wait_for(r"^Pause menu$", mark, 5)
        pause(0.8)
        game.click(*PAUSE_QUIT)
        game.wait_for(r"^SceneLoaded: MainScene$", mark, 20)
        pause(1.0)
        menu = game.screenshot()
        self.assertTrue(menu.has_text("Cards"), "the full main menu: %s" % menu.texts)
        game.close()

        # The second start opens the full main menu, and no tutorial.
        again = tw.Game(BINARY, size=SIZE, data_dir=self.data_dir, speed=SCALE)
        self.addCleanup(again.close)
        again.wait_for(r"^SceneLoaded: MainScene$", 0, 30)
        pause(1.0)
        self.assertTrue(again.screenshot().has_text("Cards"), "the full main menu at the second start")
        self.assertIsNone(again.find(r"^Tutorial Step: ", 0), "the tutorial ran again")


def main():
    global BINARY
    BINARY = sys.argv.pop(1)
    manager = tw.start_window_manager()
    try:
        unittest.main(verbosity=2)
    finally:
        tw.stop_window_manager(manager)


if __name__ == "__main__":
    main()
