"""The window program seen from outside, for tests that run under a virtual X display.

Every real-input test of the window stands on this module:

    import tessmoor_window as tw
    game = tw.Game(binary, size=(600, 900))              # fresh data folder, --log
    game.wait_for(r"Scene loaded: MainScene", timeout=30)
    game.click(0, -300)                                   # a world point of the canvas
    shot = game.screenshot()                              # F12; pixels and drawn texts
    game.key("Escape")
    assert game.wait_exit() == 0

The world-to-pixel mapping is worked out here from the window's shape, independently of the
program: the camera shows at least the 1536 x 2272 canvas, origin at the centre, y up.

A data folder may be seeded before the program starts (`seed`: preference keys and values,
written as the program's preference file); `player_data` builds the stored player records for
such a seed, for example a player who has already seen the tutorial.
"""
import json
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import threading
import time
import zlib

CANVAS_W, CANVAS_H = 1536.0, 2272.0
PREFERENCE_FILE = "preferences.json"


def read_png(path):
    """Width, height and rows of (r, g, b) tuples of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("unsupported PNG layout %r" % (header,))
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if filt == 1:
                line[i] = (line[i] + a) & 255
            elif filt == 2:
                line[i] = (line[i] + b) & 255
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def world_to_pixel(width, height, wx, wy):
    """The window pixel of a world point for a window of width x height logical pixels."""
    ortho = max(CANVAS_H, CANVAS_W * height / width)
    ppu = height / ortho
    return int(width / 2 + wx * ppu), int(height / 2 - wy * ppu)


def byte_colour(r, g, b):
    return tuple(int(round(c * 255)) for c in (r, g, b))


def player_data(general=None, highscores=None, weekly=None):
    """The stored text of the player's records (the preference "persistenData"): each given
    record is a dict of its members; members left out keep their defaults in the program."""
    def record(members):
        return json.dumps(members, separators=(",", ":")) if members is not None else ""
    return json.dumps({"highscoresData": record(highscores), "generalSaveDataData": record(general),
                       "weeklyChallengelDataData": record(weekly)}, separators=(",", ":"))


def tutorial_shown():
    """A seed for a player who has seen the tutorial; the one-time score reset is done."""
    return {"persistenData": player_data(general={"hasShownTutorialIntroduction": True,
                                                  "hasResetHighscore": True})}


def xdotool(*args, check=True):
    return subprocess.run(["xdotool"] + [str(a) for a in args], check=check, timeout=15,
                          capture_output=True, text=True)


class Screenshot:
    """A PNG of the window, the texts the program said it drew in that frame, and where its
    touchable controls stood (by name)."""

    def __init__(self, path, texts=(), targets=None):
        self.path = path
        self.texts = list(texts)
        # Control name -> world point of the controls that took touches in that frame.
        self.targets = dict(targets or {})
        self._rows = None
        with open(path, "rb") as f:
            header = f.read(24)
        self.width, self.height = struct.unpack(">II", header[16:24])

    @property
    def rows(self):
        """The pixels, read on first use (reading a large PNG here takes a while)."""
        if self._rows is None:
            _, _, self._rows = read_png(self.path)
        return self._rows

    def at_pixel(self, x, y):
        return self.rows[y][x]

    def at_world(self, wx, wy):
        x, y = world_to_pixel(self.width, self.height, wx, wy)
        return self.rows[y][x]

    def count_bright(self, x0, y0, x1, y1):
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if min(self.rows[y][x]) > 200)

    def has_text(self, needle):
        return any(needle in t for t in self.texts)


class Game:
    """One run of the window program with its own data folder and a log read line by line.

    binary: the tessmoor program. size: the window in logical pixels. data_dir: a folder to
    use (a fresh temporary one when None; removed at close unless given). seed: preference keys
    and values written into the data folder before the start. args: more command-line options.
    env: extra environment variables. wait_window: find the window before returning.
    speed: the program's engine time runs this many times faster than the clock (1 to 4), so
    that a whole game plays sooner; pause() waits in the program's time."""

    def __init__(self, binary, size=(600, 900), data_dir=None, seed=None, args=(), env=None,
                 wait_window=True, speed=1):
        self.size = tuple(size)
        self.speed = speed
        self.own_data = data_dir is None
        self.data_dir = data_dir or tempfile.mkdtemp(prefix="tessmoor-data-")
        # F12 writes its pictures into the working folder.
        self.work_dir = tempfile.mkdtemp(prefix="tessmoor-run-")
        if seed:
            self.seed(seed)
        environment = dict(os.environ)
        environment.setdefault("XDG_DATA_HOME", self.work_dir)
        # Silent unless a test asks for sound (SDL_AUDIODRIVER in env): a driver that does not
        # exist, so that no test depends on the machine's sound and none pays for mixing.
        environment["SDL_AUDIODRIVER"] = "none"
        environment.update(env or {})
        command = [os.path.abspath(binary), "--log", "--size", "%dx%d" % self.size, "--data-dir", self.data_dir]
        if speed != 1:
            command += ["--test-speed", str(speed)]
        command += list(args)
        self.proc = subprocess.Popen(command, stderr=subprocess.PIPE, text=True, cwd=self.work_dir,
                                     env=environment)
        self.lines, self.cond = [], threading.Condition()
        self.reader_done = False
        threading.Thread(target=self._read_log, daemon=True).start()
        self.window = None
        if wait_window:
            self.find_window()

    # --- the data folder -------------------------------------------------------------------

    def preferences_path(self):
        return os.path.join(self.data_dir, PREFERENCE_FILE)

    def seed(self, values):
        """Merges keys into the stored preferences (only before the program starts)."""
        stored = self.preferences()
        stored.update(values)
        with open(self.preferences_path(), "w") as f:
            json.dump(stored, f)

    def preferences(self):
        """The stored preferences as the program last saved them."""
        try:
            with open(self.preferences_path()) as f:
                return json.load(f)
        except FileNotFoundError:
            return {}

    def stored_records(self):
        """The player's records from the stored preferences: (envelope member -> dict)."""
        envelope = self.preferences().get("persistenData", "")
        if not envelope:
            return {}
        outer = json.loads(envelope)
        return {k: (json.loads(v) if v else {}) for k, v in outer.items()}

    # --- the log ---------------------------------------------------------------------------

    def _read_log(self):
        for line in self.proc.stderr:
            with self.cond:
                self.lines.append(line.rstrip("\n"))
                self.cond.notify_all()
        with self.cond:
            self.reader_done = True
            self.cond.notify_all()

    def mark(self):
        """The index of the next log line: pass it as `after` to wait for what follows."""
        with self.cond:
            return len(self.lines)

    def find(self, pattern, after=0, timeout=0.0):
        """(match, index) of the first line from `after` on that matches, or None at time-out."""
        deadline = time.time() + timeout
        with self.cond:
            while True:
                for i in range(after, len(self.lines)):
                    m = re.search(pattern, self.lines[i])
                    if m:
                        return m, i
                left = deadline - time.time()
                if left <= 0 or self.reader_done:
                    return None
                self.cond.wait(min(left, 0.2))

    def wait_for(self, pattern, after=0, timeout=10.0):
        """As find, but a time-out fails with the end of the log."""
        found = self.find(pattern, after, timeout)
        if found is None:
            raise AssertionError("no log line like %r after line %d (exit %s); log ends:\n%s" %
                                 (pattern, after, self.proc.poll(), "\n".join(self.lines[-40:])))
        return found

    def pause(self, seconds):
        """Sleeps for that many seconds of the program's engine time."""
        time.sleep(seconds / self.speed)

    def press_until(self, point, taken, shown=None, tries=20, wait=2.0, timeout=5):
        """Presses at `point` until a log line like `taken` says the game took the press, then
        waits for `shown` when given; returns the last (match, index). For a control that only
        answers once the game is ready, such as the pause button while a deal runs (the board
        takes no input then, and a deal on a loaded machine outlasts any fixed pause), or one
        that something still sliding away covers: a press that is refused or falls on the cover
        changes nothing, so it is pressed again."""
        for _ in range(tries):
            start = self.mark()
            self.click(*point)
            found = self.find(taken, start, wait)
            if found:
                return self.wait_for(shown, start, timeout) if shown else found
        raise AssertionError("no log line like %r after %d presses; log ends:\n%s" % (taken, tries, self.tail()))

    def tail(self, n=40):
        return "\n".join(self.lines[-n:])

    # --- the window ------------------------------------------------------------------------

    def find_window(self, timeout=30):
        """The program's window, once its renderer stands: a GL renderer on a window made
        without GL makes the window anew under another id, and an id found before that is
        gone by the first key or click (seen on a loaded machine)."""
        deadline = time.time() + timeout
        self.wait_for(r"^Window \d+x\d+ \(", 0, timeout)
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise AssertionError("the program ended with %s before its window showed:\n%s" %
                                     (self.proc.returncode, self.tail()))
            found = xdotool("search", "--pid", self.proc.pid, "--name", "^Tessmoor$", check=False)
            if found.returncode == 0 and found.stdout.split():
                self.window = found.stdout.split()[0]
                return self.window
            time.sleep(0.1)
        raise AssertionError("no window of the program; log:\n" + self.tail())

    def alive(self):
        if self.proc.poll() is not None:
            raise AssertionError("the program ended with %s; log:\n%s" % (self.proc.returncode, self.tail()))

    def pixel(self, wx, wy):
        return world_to_pixel(self.size[0], self.size[1], wx, wy)

    def resized(self, width, height):
        """Tells the helper the window's new logical size (after a resize or full screen)."""
        self.size = (width, height)

    def resize(self, width, height, timeout=10):
        """Resizes the window and waits until the program has fitted its camera to it (and, in
        the game scene, laid the board out for it)."""
        start = self.mark()
        xdotool("windowsize", self.window, width, height)
        self.wait_for(r"^Window %dx%d " % (width, height), start, timeout)
        self.resized(width, height)
        if self.find(r"^Scene loaded: GameScene$", 0) is not None:
            self.wait_for(r"^Layout: ", start, timeout)
        time.sleep(0.2)

    def layout(self):
        """Where the game scene last put the board, the draft and the refresh button (the
        program's "Layout:" log line): a dict with the shape, world positions and scales."""
        found = None
        with self.cond:
            for line in reversed(self.lines):
                m = re.match(r"^Layout: (.+) board (-?\d+) (-?\d+) ([\d.]+) draft (-?\d+) (-?\d+) ([\d.]+) "
                             r"refresh (-?\d+) (-?\d+)$", line)
                if m:
                    found = m
                    break
        if not found:
            return {"shape": "phone", "board": (0, 0), "board_scale": 1.0, "draft": (0, DRAFT_Y),
                    "draft_scale": 1.0, "refresh": REFRESH_BUTTON}
        g = found.groups()
        return {"shape": g[0], "board": (int(g[1]), int(g[2])), "board_scale": float(g[3]),
                "draft": (int(g[4]), int(g[5])), "draft_scale": float(g[6]), "refresh": (int(g[7]), int(g[8]))}

    def move_to(self, wx, wy):
        x, y = self.pixel(wx, wy)
        xdotool("mousemove", "--window", self.window, x, y)

    def click(self, wx, wy, settle=0.05):
        """A left click at a world point; `settle` seconds between moving and pressing."""
        self.alive()
        self.move_to(wx, wy)
        time.sleep(settle)
        xdotool("click", "1")

    def drag(self, start, end, steps=4, step_pause=0.03):
        """Presses at one world point, moves in steps to the other and releases there."""
        self.alive()
        x0, y0 = self.pixel(*start)
        x1, y1 = self.pixel(*end)
        xdotool("mousemove", "--window", self.window, x0, y0)
        time.sleep(0.05)
        xdotool("mousedown", "1")
        for k in range(1, steps + 1):
            time.sleep(step_pause)
            xdotool("mousemove", "--window", self.window, x0 + (x1 - x0) * k // steps,
                    y0 + (y1 - y0) * k // steps)
        time.sleep(0.08)
        xdotool("mouseup", "1")

    def key(self, name):
        """Presses and releases a key (xdotool's names: Escape, Return, F11, ...)."""
        self.alive()
        xdotool("key", "--window", self.window, name)

    def type_text(self, text):
        self.alive()
        xdotool("type", "--window", self.window, "--delay", "30", text)

    def screenshot(self, timeout=10):
        """A picture of the next frame (F12) with the texts drawn in it."""
        start = self.mark()
        self.key("F12")
        m, index = self.wait_for(r"^Screenshot saved: (.+)$", start, timeout)
        # The texts are logged right after the picture, and end with a count.
        end, end_index = self.wait_for(r"^Drawn texts: (\d+)$", index, timeout)
        texts = [re.sub(r"^Drawn text: ", "", line) for line in self.lines[index + 1:end_index]
                 if line.startswith("Drawn text: ")]
        targets = {}
        for line in self.lines[index + 1:end_index]:
            t = re.match(r"^Touch target: (\S+) (-?\d+) (-?\d+)$", line)
            if t:
                targets[t.group(1)] = (int(t.group(2)), int(t.group(3)))
        path = os.path.join(self.work_dir, m.group(1))
        return Screenshot(path, texts, targets)

    def click_target(self, name, timeout=5, still=False):
        """Clicks the control of that name where the program says it stands now (from a fresh
        screenshot); fails when no such control takes touches. With `still`, only once two
        screenshots in a row find it in the same place: a panel still sliding in (slow on a
        loaded machine) is not clicked where it is passing through."""
        deadline = time.time() + timeout
        before = None
        while True:
            shot = self.screenshot()
            if name in shot.targets and (not still or shot.targets[name] == before):
                self.click(*shot.targets[name])
                return shot
            before = shot.targets.get(name)
            if time.time() > deadline:
                raise AssertionError("no touch target %r; targets: %s" % (name, sorted(shot.targets)))
            time.sleep(0.3)

    def wait_screen(self, shows, timeout=10):
        """The first screenshot for which `shows(shot)` holds: a panel that opens or changes
        takes longer on a loaded machine than any fixed pause. Fails after `timeout` seconds
        with what the last screenshot held."""
        deadline = time.time() + timeout
        while True:
            shot = self.screenshot()
            if shows(shot):
                return shot
            if time.time() > deadline:
                raise AssertionError("the screen never showed what was waited for; texts: %s; targets: %s\n%s" %
                                     (shot.texts, sorted(shot.targets), self.tail()))
            time.sleep(0.3)

    # --- the end ---------------------------------------------------------------------------

    def wait_exit(self, timeout=15):
        """The exit code once the program has ended by itself."""
        return self.proc.wait(timeout=timeout)

    def close(self):
        """Ends the program if it still runs (as a window close would) and removes its folders."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.own_data:
            shutil.rmtree(self.data_dir, ignore_errors=True)
        shutil.rmtree(self.work_dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def start_window_manager():
    """openbox on the virtual display (full screen and minimising need one); returns it."""
    manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    deadline = time.time() + 10
    while time.time() < deadline:
        if manager.poll() is not None:
            raise RuntimeError("openbox did not start")
        if xdotool("search", "--maxdepth", "1", "--class", "openbox", check=False).returncode == 0:
            return manager
        time.sleep(0.1)
    time.sleep(1)
    return manager


def stop_window_manager(manager):
    manager.terminate()
    manager.wait(timeout=10)


def run_with_window_manager(main):
    """Runs main() with openbox on the display, and stops it after."""
    manager = start_window_manager()
    try:
        main()
    finally:
        stop_window_manager(manager)


# --- the web service and the pictures a test keeps ---------------------------------------------

def screenshot_run(default_sizes):
    """The arguments of a script that takes pictures for looking at: the program, the output
    folder (made) and the window sizes, as (name, width, height); the sizes default to those
    given."""
    import sys
    binary, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    sizes = []
    for size in sys.argv[3:] or default_sizes:
        w, h = (int(v) for v in size.split("x"))
        sizes.append((size, w, h))
    return binary, folder, sizes


def keep_in(shot, folder, name):
    """Copies a screenshot into `folder` as NAME.png and prints the path."""
    target = os.path.join(folder, name + ".png")
    shutil.copy(shot.path, target)
    print(target, flush=True)


def keep_screenshot(shot, name):
    """Copies a screenshot to TESSMOOR_SCREENSHOT_DIR, when set, to be looked at."""
    folder = os.environ.get("TESSMOOR_SCREENSHOT_DIR")
    if folder:
        shutil.copy(shot.path, os.path.join(folder, name + ".png"))


def run_picture_script(argv, default_sizes, shoot):
    """The body of a script that takes pictures to be looked at: argv is BINARY FOLDER [WxH ...].
    For each size (the defaults when none is given), under a window manager, calls
    shoot(binary, (width, height), keep), where keep(shot, name) copies a screenshot into the
    folder as NAME.png and prints its path."""
    binary, folder = argv[1], argv[2]
    sizes = argv[3:] or default_sizes
    os.makedirs(folder, exist_ok=True)

    def keep(shot, name):
        target = os.path.join(folder, name + ".png")
        shutil.copy(shot.path, target)
        print(target, flush=True)

    manager = start_window_manager()
    try:
        for size in sizes:
            w, h = (int(v) for v in size.split("x"))
            shoot(binary, (w, h), keep)
    finally:
        stop_window_manager(manager)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_server(binary, data_dir, *args):
    """tessmoor-server on a free loopback port over `data_dir`, once it takes connections;
    returns the process and its base address."""
    port = free_port()
    server = subprocess.Popen([binary, "--listen", "127.0.0.1:%d" % port, "--data-dir", data_dir,
                               "--access-log", "off"] + list(args),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            break
        except OSError:
            time.sleep(0.05)
    return server, "http://127.0.0.1:%d" % port


# --- playing a game with the mouse -------------------------------------------------------------

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
DRAFT_Y = -545
SLOTS_X = (-450, 0, 450)
REFRESH_BUTTON = (638, -975)


def board_tiles_cheapest_first():
    """(grid position, world position) of every board tile of the shipped layout, those with
    the fewest kingdom types (the cheapest) first."""
    with open(os.path.join(ASSETS, "data", "BoardLayout.json")) as f:
        board = json.load(f)["board"]
    kinds = {}
    for crystal in board["crystals"]:
        for x, y in crystal["targets"]:
            kinds[(x, y)] = kinds.get((x, y), 0) + 1
    tiles = [((t["x"], t["y"]), tuple(t["position"])) for t in board["tiles"]]
    return sorted(tiles, key=lambda t: kinds.get(t[0], 0))


def play_until_game_over(game, after=0, timeout=240, between_turns=None):
    """Plays with the mouse until the log says "Game Over": a draft card is lifted, the
    program's list of the tiles it may go to ("Open tiles: x,y ...") is read, and it is dropped
    on the cheapest of them; when no card fits anywhere, the draft is refreshed. The board, the
    draft and the buttons are found where the program's last layout put them, so the game may
    be played in any layout and the window resized between turns: `between_turns(placed)` is
    called after each placement. Returns the number of placements; fails when the game does
    not end in time."""
    tiles = dict(board_tiles_cheapest_first())
    order = [grid for grid, _ in board_tiles_cheapest_first()]
    placed, deadline = 0, time.time() + timeout

    def over():
        return game.find(r"^Game Over$", after) is not None

    def try_slot(slot):
        where = game.layout()
        dx, dy = where["draft"]
        scale = where["draft_scale"]
        slot_x, slot_y = dx + SLOTS_X[slot] * scale, dy
        bx, by = where["board"]
        start = game.mark()
        x0, y0 = game.pixel(slot_x, slot_y)
        lifted = game.pixel(slot_x, slot_y + 350)
        xdotool("mousemove", "--window", game.window, x0, y0)
        time.sleep(0.05)
        xdotool("mousedown", "1")
        for k in (1, 2):
            time.sleep(0.04)
            xdotool("mousemove", "--window", game.window, x0 + (lifted[0] - x0) * k // 2,
                    y0 + (lifted[1] - y0) * k // 2)
        found = game.find(r"^Open tiles:(.*)$", start, 1.0)
        open_tiles = []
        if found:
            open_tiles = [tuple(int(v) for v in t.split(",")) for t in found[0].group(1).split()]
        target = next((g for g in order if g in open_tiles), None)
        if target:
            tx, ty = tiles[target]
            end = (bx + tx * where["board_scale"], by + ty * where["board_scale"])
        else:
            end = (slot_x, slot_y)
        x1, y1 = game.pixel(*end)
        for k in (1, 2, 3):
            time.sleep(0.04)
            xdotool("mousemove", "--window", game.window, lifted[0] + (x1 - lifted[0]) * k // 3,
                    lifted[1] + (y1 - lifted[1]) * k // 3)
        time.sleep(0.08)
        xdotool("mouseup", "1")
        if target is None:
            game.pause(0.5)
            return False
        if game.find(r"^Move To Board$", start, 1.0) is None:
            return False
        # The god lands, its ability runs, the turn passes and the draft is dealt.
        dealt = game.find(r"^(Create Draft|Game Over)$", start, 8)
        if dealt is not None and dealt[0].group(1) == "Create Draft":
            game.pause(1.3)
        return True

    while time.time() < deadline and not over():
        game.alive()
        moved = False
        for slot in range(len(SLOTS_X)):
            if try_slot(slot):
                placed += 1
                moved = True
                if between_turns and not over():
                    between_turns(placed)
                break
            if over():
                break
        if moved or over():
            continue
        # Nothing fits: the player pays for new cards with the refresh button.
        start = game.mark()
        game.click(*game.layout()["refresh"])
        if game.find(r"^Create Draft$", start, 3) is not None:
            game.pause(1.3)
        else:
            game.pause(1.0)
    if not over():
        raise AssertionError("no game over after %d placements; log ends:\n%s" % (placed, game.tail(30)))
    return placed
