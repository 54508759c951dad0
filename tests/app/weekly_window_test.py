#!/usr/bin/env python3
"""The weekly challenge in the window, with real input, against a real web service on
loopback (SQLite in a temporary folder) whose clock the test sets:

- Monday: the weekly button asks for a name first (typed with spaces and punctuation, stored
  as its letters and digits), then plays Monday's game on a day ticket; the service takes its
  score only by playing the game again from its moves; the result screen shows the player's
  own line, and so does Monday's board from the weekly panel;
- Wednesday: the panel shows Monday's score, "0" for Tuesday and nothing after;
- Sunday: the weekly button uploads the weekly entry once and shows the end-of-week board
  with the player's own line.

    weekly_window_test.py TESSMOOR TESSMOOR_SERVER [--size WxH] [--shots DIR]

With --shots the screenshots of each step are kept in DIR.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tessmoor_window as tw  # noqa: E402

NAME_TYPED = "Anna Smith, 2nd!"
NAME_STORED = "AnnaSmith2nd"

# World points of the controls (the canvas' units, origin at its centre, y up).
WEEKLY_BUTTON = (0, -140)          # the main menu's weekly button
MONDAY_BOARD_BUTTON = (-432, 460)  # the weekly panel's board button of Monday
DIALOG_OK = (180, -290)
BOARD_CLOSE = (0, -900)
RESULT_DONE = (0, -900)
SLOTS_X = (-450, 0, 450)


def game_layout(size):
    """The pause button, the draft's height and the board's shift of the game scene: a
    window taller than the canvas' shape moves the score up and the draft down."""
    width, height = size
    offset = max(0.0, tw.CANVAS_W * height / width - tw.CANVAS_H)
    return (-610, 1052 + offset / 2), -545 - 0.15 * offset, 0.15 * offset


class Service:
    """tessmoor-server on a free loopback port over a SQLite file in `folder`, its clock set."""

    def __init__(self, binary, folder, clock):
        self.proc = subprocess.Popen(
            [binary, "--listen", "127.0.0.1:0", "--db", "sqlite:" + os.path.join(folder, "weekly.sqlite3"),
             "--data-dir", folder, "--rate-limit", "0", "--access-log", "off", "--clock", clock],
            stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        found = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
        if not found:
            raise AssertionError("the service did not start: %r" % line)
        self.url = "http://127.0.0.1:" + found.group(1)

    def board(self, weekly, date="2024-1-8"):
        path = "GetWeeklyChallengeLeaderboard.php" if weekly else "GetWeeklyChallengeDailyLeaderboard.php"
        body = urllib.parse.urlencode({"action": "get", "date": date}).encode()
        with urllib.request.urlopen(self.url + "/Tessmoor/WeeklyChallenge/" + path, body, timeout=10) as answer:
            return json.loads(answer.read())["weeklyChallengeHighscoreData"]

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


class Run:
    def __init__(self, args):
        self.args = args
        self.size = tuple(int(v) for v in args.size.split("x"))
        self.folder = tempfile.mkdtemp(prefix="tessmoor-weekly-")
        self.data_dir = os.path.join(self.folder, "player")
        os.makedirs(self.data_dir)
        self.service = None
        self.game = None
        self.shots = 0

    def start(self, clock, seed=None):
        """The service on `clock` and the game on the same player data."""
        self.stop()
        self.service = Service(self.args.server, self.folder, clock)
        self.game = tw.Game(self.args.game, size=self.size, data_dir=self.data_dir, seed=seed,
                            args=["--server", self.service.url], env={"TZ": "UTC"})
        self.game.wait_for(r"^Scene loaded: MainScene$", timeout=30)

    def panel(self, after=0):
        """The weekly panel's slots once it has shown the week."""
        m, _ = self.game.wait_for(r"^Weekly panel: today (\d), scores ([^ ]+), week (.+)$", after, timeout=20)
        # The load overlay takes presses until it has faded out.
        time.sleep(1.2)
        return int(m.group(1)), m.group(2).split(","), m.group(3)

    def shot(self, name):
        time.sleep(0.8)  # the panel's slide has ended
        picture = self.game.screenshot()
        if self.args.shots:
            os.makedirs(self.args.shots, exist_ok=True)
            target = os.path.join(self.args.shots, "%02d-%s-%s.png" % (self.shots, name, self.args.size))
            shutil.copy(picture.path, target)
        self.shots += 1
        return picture

    def play_a_little_then_abandon(self):
        """Two cards placed from the draft, then the pause menu's abandon ends the game."""
        self.game.wait_for(r"^Create Draft$", timeout=30)
        time.sleep(2.5)
        pause, draft_y, board_shift = game_layout(self.size)
        placed = 0
        tiles = [(-300, 300), (0, 300), (300, 300), (-150, 50), (150, 50), (-300, 600), (300, 600)]
        for x, y in tiles:
            tile = (x, y + board_shift)
            for slot in SLOTS_X:
                start = self.game.mark()
                self.game.drag((slot, draft_y), tile)
                if self.game.find(r"^Move To Board$", start, 0.4):
                    placed += 1
                    self.game.find(r"^Create Draft$", start, 8)
                    time.sleep(1.3)
                    break
            if placed == 2:
                break
        assert placed >= 1, "no card could be placed:\n" + self.game.tail()
        # The pause button takes a press once the board takes input again.
        start = self.game.mark()
        for _ in range(10):
            self.game.click(*pause)
            if self.game.find(r"^Pause menu$", start, 1.0):
                break
        else:
            self.shot("pause-not-reached")
            raise AssertionError("the pause menu did not open:\n" + self.game.tail())
        # Clicked once it stands still: on a loaded machine the menu still slides in after
        # any fixed pause.
        self.game.click_target("abandonButton", timeout=10, still=True)
        self.game.wait_for(r"^Game Over$", start, timeout=20)

    def stop(self):
        if self.game:
            self.game.close()
            self.game = None
        if self.service:
            self.service.stop()
            self.service = None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("server")
    parser.add_argument("--size", default="600x1000")
    parser.add_argument("--shots", default="")
    args = parser.parse_args()
    run = Run(args)
    try:
        # Monday 8 January 2024.
        run.start("2024-01-08T10:00:00", seed=tw.tutorial_shown())
        today, scores, _ = run.panel()
        assert today == 1 and scores == ["-"] * 6, (today, scores)
        run.shot("panel-monday")

        run.game.click(*WEEKLY_BUTTON)
        time.sleep(1.0)
        run.game.type_text(NAME_TYPED)
        dialog = run.shot("name-dialog")
        assert dialog.has_text("At most 48 characters"), dialog.texts
        # The field shows what was typed, as it was typed (with its caret, or without).
        assert any(t.startswith(NAME_TYPED) for t in dialog.texts), dialog.texts
        start = run.game.mark()
        run.game.click(*DIALOG_OK)
        run.game.wait_for(r"^Username: " + re.escape(NAME_TYPED) + "$", start)
        deadline = time.time() + 10
        while run.game.stored_records().get("generalSaveDataData", {}).get("userName") != NAME_STORED:
            assert time.time() < deadline, run.game.stored_records()
            time.sleep(0.2)
        general = run.game.stored_records()["generalSaveDataData"]
        assert re.fullmatch(r"[0-9a-f]{32}", general["userID"]), general
        time.sleep(1.0)

        # Monday's game from the weekly button; the day is stored with the game's mode.
        start = run.game.mark()
        run.game.click(*WEEKLY_BUTTON)
        run.game.wait_for(r"^Scene loaded: GameScene$", start, timeout=20)
        weekly = run.game.stored_records()["weeklyChallengelDataData"]
        assert weekly["weekdayIndex"] == 1 and weekly["currentMonday"].startswith("2024-01-08"), weekly
        assert run.game.preferences().get("gameMode") == "weekly"
        run.play_a_little_then_abandon()
        m, upload = run.game.wait_for(r"^RESULT: RESULT_OK$", start, timeout=30)
        run.game.wait_for(r"^Highscore recived: ", upload, timeout=20)
        result = run.shot("weekly-result")
        daily = run.service.board(weekly=False)
        assert len(daily) == 1 and daily[0]["username"] == NAME_STORED and daily[0]["weekdayIndex"] == "1", daily
        # The service played the window's game again from its moves on the day ticket and
        # reached the same score.
        assert daily[0]["checked"] == "1", daily
        score = daily[0]["score"]
        assert result.has_text(NAME_STORED) and result.has_text(score), result.texts

        # Back on the menu: Monday's score on the panel and on Monday's board.
        start = run.game.mark()
        run.game.click(*RESULT_DONE)
        run.game.wait_for(r"^Scene loaded: MainScene$", start, timeout=20)
        today, scores, _ = run.panel(start)
        assert scores == [score] + ["-"] * 5, scores
        start = run.game.mark()
        run.game.click(*MONDAY_BOARD_BUTTON)
        run.game.wait_for(r"^Highscore recived: ", start, timeout=20)
        board = run.shot("daily-board")
        assert board.has_text(NAME_STORED) and board.has_text("1."), board.texts
        run.game.click(*BOARD_CLOSE)

        # Wednesday: Monday's score, 0 for Tuesday, nothing after.
        run.start("2024-01-10T10:00:00")
        today, scores, _ = run.panel()
        assert today == 3 and scores == [score, "0", "-", "-", "-", "-"], (today, scores)
        run.shot("panel-wednesday")

        # Sunday: the weekly entry is uploaded once, and the end-of-week board shows it.
        run.start("2024-01-14T10:00:00")
        today, scores, week = run.panel()
        assert today == 0 and scores == [score, "0", "0", "0", "0", "0"] and week == "-", (today, scores, week)
        run.shot("panel-sunday")
        start = run.game.mark()
        run.game.click(*WEEKLY_BUTTON)
        _, uploaded = run.game.wait_for(r"^(error: )?upload done$", start, timeout=20)
        # The panel asked for the board before the upload; the board's own answer comes after it,
        # and until the board has drawn it (a while on a loaded machine) it says it is loading.
        run.game.wait_for(r"^Highscore recived$", uploaded, timeout=20)
        end_of_week = run.shot("end-of-week-board")
        deadline = time.time() + 10
        while not end_of_week.has_text(NAME_STORED) and time.time() < deadline:
            end_of_week = run.shot("end-of-week-board")
        entries = run.service.board(weekly=True)
        assert len(entries) == 1 and entries[0]["username"] == NAME_STORED, entries
        assert entries[0]["weeklyScores"] == score + ",0,0,0,0,0", entries
        assert end_of_week.has_text(NAME_STORED) and end_of_week.has_text(str(int(score) // 6)), end_of_week.texts
        run.game.click(*BOARD_CLOSE)
        time.sleep(1.2)
        start = run.game.mark()
        run.game.click(*WEEKLY_BUTTON)
        run.game.wait_for(r"^Highscore recived$", start, timeout=20)
        assert run.game.find(r"^RESULT: ", start) is None, "uploaded twice:\n" + run.game.tail()
        assert len(run.service.board(weekly=True)) == 1
        print("weekly window test: passed (Monday's score %s)" % score)
    except Exception:
        if run.game and args.shots:
            with open(os.path.join(args.shots, "log.txt"), "w") as f:
                f.write("\n".join(run.game.lines) + "\nexit: %s\n" % run.game.proc.poll())
        raise
    finally:
        run.stop()
        shutil.rmtree(run.folder, ignore_errors=True)


if __name__ == "__main__":
    main()
