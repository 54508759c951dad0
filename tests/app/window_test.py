#!/usr/bin/env python3
"""The window program seen from outside, under a virtual X display.

Usage: window_test.py PATH_TO_TESSMOOR (run inside xvfb-run, with xdotool and openbox
on PATH; openbox is the window manager that full screen and minimising need).

It starts the program on its hidden test scene, reads pixels of its screenshots at
the world points where the scene put known shapes, clicks and types into the window
and reads what the scene wrote to the log, and checks the program's error exits.
The world-to-pixel mapping is worked out here from the window's shape, independently
of the program: the camera shows at least the 1536 x 2272 canvas, origin at the
centre, y up.
"""
import atexit
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tessmoor_window as tw  # noqa: E402
from tessmoor_window import byte_colour, read_png, world_to_pixel  # noqa: E402

# The program keeps the player's data under XDG_DATA_HOME; the tests keep theirs apart.
DATA_HOME = tempfile.mkdtemp(prefix="tessmoor-window-test-")
os.environ["XDG_DATA_HOME"] = DATA_HOME
atexit.register(shutil.rmtree, DATA_HOME, True)

BINARY = None
BAND = (12, 12, 16)
BACKDROP = (26, 77, 51)  # (0.10, 0.30, 0.20) in bytes


def run(args, env=None, timeout=30):
    return subprocess.run([BINARY] + args, env=env, capture_output=True, text=True, timeout=timeout)


class Screenshot:
    def __init__(self, size):
        self.path = os.path.join(tempfile.mkdtemp(), "shot.png")
        done = run(["--test-scene", "--size", size, "--screenshot", self.path, "--after", "0.5"])
        if done.returncode != 0:
            raise AssertionError("screenshot run failed: %d %s" % (done.returncode, done.stderr))
        self.width, self.height, self.rows = read_png(self.path)

    def at_pixel(self, x, y):
        return self.rows[y][x]

    def at_world(self, wx, wy):
        x, y = world_to_pixel(self.width, self.height, wx, wy)
        return self.rows[y][x]

    def count_bright(self, x0, y0, x1, y1):
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if min(self.rows[y][x]) > 200)


class ColourAssertions(unittest.TestCase):
    def assertColour(self, seen, expected, what, tolerance=8):
        if any(abs(s - e) > tolerance for s, e in zip(seen, expected)):
            self.fail("%s: saw %s, expected %s" % (what, seen, expected))


class TallWindowPixels(ColourAssertions):
    """360 x 700 is much taller than the canvas: full canvas width, a third more height."""

    @classmethod
    def setUpClass(cls):
        cls.shot = Screenshot("360x700")

    def test_size_is_the_window(self):
        self.assertEqual((self.shot.width, self.shot.height), (360, 700))

    def test_shapes_are_filled_with_their_colours(self):
        cases = [
            ("hexagon tile", (-400, 600), byte_colour(0.85, 0.20, 0.15)),
            ("diamond crystal", (400, 600), byte_colour(0.15, 0.35, 0.90)),
            ("rounded card", (-400, -250), byte_colour(0.95, 0.80, 0.10)),
            ("circle gem", (400, -250), byte_colour(0.60, 0.20, 0.70)),
            ("higher sorting order on top", (0, 150), (255, 255, 255)),
            ("lower sorting order around it", (0, 150 + 100), (0, 0, 0)),
            ("rotated and scaled bar", (-500, -900 + 180), byte_colour(0.95, 0.50, 0.10)),
            ("beside the turned bar", (-500 + 60, -900), BACKDROP),
            ("inactive node is not drawn", (400, -900), BACKDROP),
        ]
        for what, (wx, wy), colour in cases:
            with self.subTest(what):
                self.assertColour(self.shot.at_world(wx, wy), colour, what)

    def test_parent_alpha_reaches_the_child(self):
        expected = tuple((255 + b) / 2 for b in BACKDROP)
        self.assertColour(self.shot.at_world(0, -700), expected, "half-faded white", tolerance=6)

    def test_shape_outlines(self):
        # Probes at fractions of each shape's box (0,0 top left .. 1,1 bottom right).
        def probe(centre, size, fx, fy):
            return self.shot.at_world(centre[0] + (fx - 0.5) * size[0], centre[1] - (fy - 0.5) * size[1])

        tile, tile_size = (-400, 600), (300, 346)
        red = byte_colour(0.85, 0.20, 0.15)
        cases = [
            # A pointy-top hexagon: a point at the top, straight sides left and right.
            ("hexagon top point", probe(tile, tile_size, 0.5, 0.04), red),
            ("hexagon straight left side", probe(tile, tile_size, 0.04, 0.32), red),
            ("hexagon cut corner", probe(tile, tile_size, 0.06, 0.06), BACKDROP),
            ("diamond cut corner", probe((400, 600), (260, 360), 0.15, 0.15), BACKDROP),
            ("diamond left point", probe((400, 600), (260, 360), 0.06, 0.5), byte_colour(0.15, 0.35, 0.90)),
            ("card rounded corner", probe((-400, -250), (300, 420), 0.01, 0.01), BACKDROP),
            ("card straight edge", probe((-400, -250), (300, 420), 0.03, 0.5), byte_colour(0.95, 0.80, 0.10)),
            ("gem round corner", probe((400, -250), (200, 200), 0.1, 0.1), BACKDROP),
        ]
        for what, seen, colour in cases:
            with self.subTest(what):
                self.assertColour(seen, colour, what)

    def test_canvas_corners_are_visible_and_height_extends(self):
        for wx in (-748, 748):
            for wy in (-1116, 1116):
                with self.subTest(corner=(wx, wy)):
                    self.assertColour(self.shot.at_world(wx, wy), (255, 0, 255), "corner marker")
        # The window is taller than the canvas: the rows beyond it show the scene, not a band.
        for what, y in (("above the canvas", 2), ("below the canvas", 697)):
            with self.subTest(what):
                self.assertColour(self.shot.at_pixel(180, y), BACKDROP, what)

    def test_texts_are_drawn_where_aligned(self):
        def box(wx0, wy0, wx1, wy1):
            x0, y0 = world_to_pixel(self.shot.width, self.shot.height, wx0, wy0)
            x1, y1 = world_to_pixel(self.shot.width, self.shot.height, wx1, wy1)
            return self.shot.count_bright(x0, y0, x1, y1)

        self.assertGreater(box(-500, 990, 500, 810), 300, "the title")
        self.assertGreater(box(-600, 430, -400, 330), 40, "left-aligned word at the box's left edge")
        self.assertEqual(box(-300, 430, 300, 330), 0, "nothing between the aligned words")
        self.assertGreater(box(400, 430, 600, 330), 40, "right-aligned word at the box's right edge")


class WideWindowPixels(ColourAssertions):
    """700 x 500 is wider than the canvas: full canvas height, and the world beside the canvas
    shows across the whole window."""

    @classmethod
    def setUpClass(cls):
        cls.shot = Screenshot("700x500")

    def test_the_world_beside_the_canvas_shows(self):
        # The backdrop is 4000 units wide: at 500 / 2272 pixels a unit it reaches the edges.
        left_edge, _ = world_to_pixel(700, 500, -768, 0)
        right_edge, _ = world_to_pixel(700, 500, 768, 0)
        for what, x in (("left edge", 3), ("beside the canvas' left edge", left_edge - 2),
                        ("beside the canvas' right edge", right_edge + 2), ("right edge", 696)):
            with self.subTest(what):
                self.assertColour(self.shot.at_pixel(x, 250), BACKDROP, what)

    def test_world_points_map_to_the_same_shapes(self):
        self.assertColour(self.shot.at_world(-400, 600), byte_colour(0.85, 0.20, 0.15), "hexagon tile")
        self.assertColour(self.shot.at_world(0, 150), (255, 255, 255), "sorted square")
        self.assertColour(self.shot.at_world(0, 1120), BACKDROP, "just inside the canvas top")


class VeryWideWindowPixels(ColourAssertions):
    """1500 x 250 would show 13632 units across: the view stops at 5680 of them (625 pixels),
    and clear bands hide what lies beyond."""

    @classmethod
    def setUpClass(cls):
        cls.shot = Screenshot("1500x250")

    def test_bands_beyond_the_view_stay_clear(self):
        view = 5680 * 250 / 2272.0
        left, right = int(750 - view / 2), int(750 + view / 2)
        canvas_colour = (34, 40, 54)
        cases = [
            ("left band", 3, BAND),
            ("left band by the view", left - 3, BAND),
            # The backdrop ends 2000 units from the middle (220 pixels); the view goes on.
            ("view beyond the backdrop", left + 3, canvas_colour),
            ("backdrop", 750 - 150, BACKDROP),
            ("view beyond the backdrop, right", right - 3, canvas_colour),
            ("right band by the view", right + 3, BAND),
            ("right band", 1496, BAND),
        ]
        for what, x, colour in cases:
            with self.subTest(what):
                self.assertColour(self.shot.at_pixel(x, 125), colour, what)


WINDOW_MANAGER = None


def setUpModule():
    global WINDOW_MANAGER
    WINDOW_MANAGER = tw.start_window_manager()


def tearDownModule():
    tw.stop_window_manager(WINDOW_MANAGER)


class LiveWindow(unittest.TestCase):
    """One running window: clicks, keys, focus, resizing, the frame cap and quitting."""

    @classmethod
    def setUpClass(cls):
        cls.proc = subprocess.Popen([BINARY, "--test-scene", "--log", "--frame-stats", "--size", "400x600"],
                                    stderr=subprocess.PIPE, text=True)
        cls.lines, cls.cond = [], threading.Condition()
        threading.Thread(target=cls._read_log, daemon=True).start()
        cls.wait_for(r"Scene loaded: WindowTestScene")
        found = subprocess.run(["xdotool", "search", "--sync", "--name", "^Tessmoor$"], capture_output=True,
                               text=True, timeout=20)
        cls.window = found.stdout.split()[0]
        cls.size = (400, 600)

    @classmethod
    def tearDownClass(cls):
        if cls.proc.poll() is None:
            cls.proc.kill()
            cls.proc.wait()

    @classmethod
    def _read_log(cls):
        for line in cls.proc.stderr:
            with cls.cond:
                cls.lines.append(line.rstrip("\n"))
                cls.cond.notify_all()

    @classmethod
    def wait_for(cls, pattern, after=0, timeout=10):
        """The first log line from index `after` on that matches, and its index."""
        deadline = time.time() + timeout
        with cls.cond:
            while True:
                for i in range(after, len(cls.lines)):
                    m = re.search(pattern, cls.lines[i])
                    if m:
                        return m, i
                left = deadline - time.time()
                if left <= 0:
                    raise AssertionError("no log line like %r; log: %s" % (pattern, cls.lines))
                cls.cond.wait(left)

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), check=True, timeout=10)

    def click_world(self, wx, wy):
        x, y = world_to_pixel(self.size[0], self.size[1], wx, wy)
        start = len(self.lines)
        self.xdotool("mousemove", "--window", self.window, str(x), str(y), "click", "1")
        m, _ = self.wait_for(r"clicked at (-?[\d.]+) (-?[\d.]+) on (\w+)", after=start)
        return float(m.group(1)), float(m.group(2)), m.group(3)

    def assertClick(self, wx, wy, tag):
        x, y, hit = self.click_world(wx, wy)
        # One window pixel is under four world units at these sizes.
        self.assertAlmostEqual(x, wx, delta=5)
        self.assertAlmostEqual(y, wy, delta=5)
        self.assertEqual(hit, tag)

    def test_1_clicks_land_on_the_drawn_shapes(self):
        self.assertClick(-400, 600, "hexTile")
        self.assertClick(-400, -250, "card")
        self.assertClick(0, -1000, "nothing")

    def test_2_escape_is_the_back_key(self):
        start = len(self.lines)
        self.xdotool("mousemove", "--window", self.window, "10", "10")
        self.xdotool("key", "Escape")
        self.wait_for(r"^back pressed$", after=start)

    def test_3_minimising_and_focus_loss_pause(self):
        cases = [
            ("minimise", ["windowminimize", "--sync", self.window], ["windowactivate", "--sync", self.window]),
            ("focus the desktop", ["windowfocus", "--sync", self.root_window()],
             ["windowactivate", "--sync", self.window]),
        ]
        for what, leave, come_back in cases:
            with self.subTest(what):
                start = len(self.lines)
                self.xdotool(*leave)
                _, paused = self.wait_for(r"^paused$", after=start)
                self.xdotool(*come_back)
                self.wait_for(r"^resumed$", after=paused + 1)
                time.sleep(0.3)
                self.assertEqual([l for l in self.lines[start:] if l in ("paused", "resumed")],
                                 ["paused", "resumed"], "one pause and one resume")

    def root_window(self):
        return subprocess.run(["xdotool", "search", "--maxdepth", "0", "--name", ""], capture_output=True,
                              text=True, timeout=10).stdout.split()[0]

    def test_4_resizing_refits_the_camera(self):
        start = len(self.lines)
        self.xdotool("windowsize", self.window, "700", "500")
        self.wait_for(r"^Window 700x500 ", after=start)
        type(self).size = (700, 500)
        self.assertClick(-400, 600, "hexTile")
        self.assertClick(-400, -250, "card")

    def test_5_full_screen_toggles_and_comes_back(self):
        start = len(self.lines)
        self.xdotool("mousemove", "--window", self.window, "10", "10")
        self.xdotool("key", "F11")
        _, on = self.wait_for(r"^Window 1280x1024 ", after=start)
        type(self).size = (1280, 1024)
        self.assertClick(400, 600, "nothing")
        self.assertClick(-400, 600, "hexTile")
        self.xdotool("key", "alt+Return")
        self.wait_for(r"^Window 700x500 ", after=on + 1)
        type(self).size = (700, 500)
        self.assertClick(-400, 600, "hexTile")

    def test_6_frame_rate_is_capped(self):
        # The test scene asks for 30 frames a second, half of what vsync alone would give.
        m, _ = self.wait_for(r"^frames in 2 s: (\d+)$")
        frames = int(m.group(1))
        self.assertLessEqual(frames, 2 * 30 + 3)
        self.assertGreater(frames, 10)

    def test_6b_a_still_window_is_not_drawn_again(self):
        # Two periods of the frame statistics with nothing moving and no input: the frames
        # run (input and timers are served), but none is drawn or presented again.
        start = len(self.lines)
        _, first = self.wait_for(r"^Frame stats: ", after=start, timeout=5)
        m, _ = self.wait_for(r"^Frame stats: (\d+) frames, (\d+) drawn", after=first + 1, timeout=5)
        frames, drawn = int(m.group(1)), int(m.group(2))
        self.assertGreater(frames, 10)
        self.assertEqual(drawn, 0, m.group(0))
        # A click is still answered at once.
        self.assertClick(-400, 600, "hexTile")

    def test_7_quit_ends_cleanly(self):
        # SDL turns SIGTERM into its quit event, as a window close would be.
        self.proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.proc.wait(timeout=10), 0)


class Touches(unittest.TestCase):
    """Finger events in SDL's queue, as a touch screen makes them, become the engine's touches."""

    def test_fingers_become_touches_with_their_phases(self):
        proc = subprocess.Popen([BINARY, "--test-scene", "--test-touches", "--log", "--size", "400x600"],
                                stderr=subprocess.PIPE, text=True)
        lines = []
        try:
            for line in proc.stderr:
                lines.append(line.rstrip("\n"))
                if line.startswith("touch replay done"):
                    break
        finally:
            proc.send_signal(signal.SIGTERM)
            proc.wait(timeout=10)
            proc.stderr.close()
        touches = []
        for line in lines:
            m = re.match(r"touch (\d+) (\w+) at (-?[\d.]+) (-?[\d.]+) on (\w+)$", line)
            if m:
                touches.append((int(m.group(1)), m.group(2), float(m.group(3)), float(m.group(4)), m.group(5)))
        expected = [
            (0, "Began", -400, 600, "hexTile"),
            (0, "Stationary", -400, 600, "hexTile"),
            (0, "Moved", -400, -250, "card"),
            (0, "Ended", -400, -250, "card"),
            # Down and up between two frames: still a Began, then the Ended.
            (0, "Began", 400, -250, "nothing"),
            (0, "Ended", 400, -250, "nothing"),
        ]
        self.assertEqual([t[:2] + t[4:] for t in touches], [e[:2] + e[4:] for e in expected], lines)
        for seen, wanted in zip(touches, expected):
            self.assertAlmostEqual(seen[2], wanted[2], delta=5)
            self.assertAlmostEqual(seen[3], wanted[3], delta=5)
        # The mouse events SDL makes up from touches are not clicks.
        self.assertFalse([l for l in lines if l.startswith("clicked at")], lines)


class SplashWhileTheWeekCheckWaits(unittest.TestCase):
    """A web service that takes the connection and never answers keeps the start waiting for
    the week check: the very first frame already shows the splash, the title on its gradient."""

    def test_the_first_frame_is_the_splash(self):
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(8)
        port = listener.getsockname()[1]
        data = tempfile.mkdtemp(prefix="tessmoor-splash-")
        path = os.path.join(data, "first.png")
        try:
            done = run(["--server", "http://127.0.0.1:%d" % port, "--data-dir", data, "--size", "600x900",
                        "--screenshot", path, "--after", "0"])
            self.assertEqual(done.returncode, 0, done.stderr)
            width, height, rows = read_png(path)
        finally:
            listener.close()
            shutil.rmtree(data, True)
        # The title's gold letters around the middle, and the gradient lighter at the top.
        x0, y1 = world_to_pixel(width, height, -600, 300)
        x1, y0 = world_to_pixel(width, height, 600, 100)
        gold = sum(1 for y in range(y1, y0) for x in range(x0, x1)
                   if rows[y][x][0] > 200 and rows[y][x][1] > 160 and rows[y][x][2] < 140)
        self.assertGreater(gold, 300, "the title is drawn")
        top, bottom = rows[5][width // 2], rows[height - 5][width // 2]
        self.assertGreater(sum(top) - sum(bottom), 40, "the background is the splash's gradient: %s %s" % (top, bottom))


class ErrorExits(unittest.TestCase):
    def test_failures_are_reported_not_crashed(self):
        no_display = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        no_display["SDL_VIDEODRIVER"] = "x11"
        no_font = dict(os.environ, TESSMOOR_FONT="/nonexistent/NoSuchFont.ttf")
        cases = [
            ("no display", ["--size", "100x100"], no_display, 1, r"display"),
            ("font missing", ["--size", "100x100"], no_font, 1, r"font /nonexistent/NoSuchFont\.ttf"),
            ("screenshot unwritable", ["--size", "100x100", "--screenshot", "/nonexistent/dir/x.png"], None, 1,
             r"cannot write /nonexistent/dir/x\.png"),
            ("unknown option", ["--bogus"], None, 2, r"unknown option '--bogus'"),
            ("bad size", ["--size", "100by100"], None, 2, r"--size needs WIDTHxHEIGHT"),
            ("bad delay", ["--screenshot", "x.png", "--after", "soon"], None, 2, r"--after needs a number"),
        ]
        for what, args, env, code, message in cases:
            with self.subTest(what):
                done = run(args, env=env)
                self.assertEqual(done.returncode, code, done.stderr)
                self.assertRegex(done.stderr, message)


if __name__ == "__main__":
    BINARY = sys.argv[1]
    unittest.main(argv=[sys.argv[0], "-v"])
