#!/usr/bin/env python3
"""The games-service account walked with real input under a virtual X display, against
tessmoor-server on loopback.

Usage: accounts_window_test.py PATH_TO_TESSMOOR PATH_TO_TESSMOOR_SERVER
(inside xvfb-run, with xdotool and openbox on PATH).

A player who has seen the tutorial opens the settings, presses "Sign in", types a new name and
a password (shown as dots) and creates the account. A whole game is played with the mouse; its
result screen submits the game's score and best god, which the service's boards then hold. The
leaderboard menu from the main menu shows the game's score on the "Best game" board with the
player's name and rank. The settings sign the player out again: the kept session is gone and
the service no longer knows its token.
"""
import json
import os
import shutil
import sys
import tempfile
import unittest
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tessmoor_window as tw  # noqa: E402

BINARY = None
SERVER = None
NAME = "Ada Vale"
PASSWORD = "moor-and-crystal"


class AccountRoad(unittest.TestCase):
    def setUp(self):
        self.server_dir = tempfile.mkdtemp(prefix="tessmoor-server-")
        self.server, self.url = tw.start_server(SERVER, self.server_dir, "--password-cost", "test", "--rate-limit", "0")
        self.game = tw.Game(BINARY, size=(600, 900), seed=tw.tutorial_shown(), args=["--server", self.url],
                            speed=3)

    def tearDown(self):
        self.game.close()
        self.server.terminate()
        self.server.wait(timeout=10)
        shutil.rmtree(self.server_dir, ignore_errors=True)

    def api(self, path, token=None):
        request = urllib.request.Request(self.url + path)
        if token:
            request.add_header("Authorization", "Bearer " + token)
        try:
            with urllib.request.urlopen(request, timeout=5) as answer:
                return answer.status, json.loads(answer.read() or b"null")
        except urllib.error.HTTPError as refused:
            return refused.code, json.loads(refused.read() or b"null")

    def press(self, target, pattern, tries=10):
        """Clicks a control by name until the log shows `pattern` (a panel may still slide)."""
        for _ in range(tries):
            start = self.game.mark()
            self.game.click_target(target)
            if self.game.find(pattern, start, 2.0):
                return start
            self.game.pause(0.3)
        self.fail("pressing %s never gave %r:\n%s" % (target, pattern, self.game.tail()))

    def test_sign_in_play_see_the_board_sign_out(self):
        game = self.game
        game.wait_for(r"^SceneLoaded: MainScene$", 0, 40)
        game.pause(1.0)

        # Settings -> Sign in: the dialog, the name typed, the password typed as dots.
        self.press("settingsButton", r"^Main menu: settings$")
        start = game.mark()
        game.click_target("googlePlayButton", still=True)
        game.wait_screen(lambda shot: "nameInput" in shot.targets)
        game.type_text(NAME)
        game.click_target("passwordInput")
        game.pause(0.2)
        game.type_text(PASSWORD)
        game.pause(0.3)
        typed = game.screenshot()
        tw.keep_screenshot(typed, "accounts-signin")
        self.assertIn(NAME, typed.texts)
        self.assertFalse(any(PASSWORD in t for t in typed.texts), "the password is never drawn")
        self.assertTrue(any(t.startswith("\u2022" * len(PASSWORD)) for t in typed.texts), typed.texts)
        game.click_target("createAccountButton")
        game.wait_for(r"^SignIn Succeeded$", start, 10)
        game.wait_for(r"^Load Snapshots Succeeded, count: 0$", start, 10)
        game.wait_for(r"^TessmoorCloudSave completed cloud save$", start, 10)
        token = game.preferences().get("accountToken")
        self.assertRegex(token or "", r"^[0-9a-f]{64}$")
        self.assertEqual(self.api("/api/account", token), (200, {"id": 1, "name": NAME, "weeklyPlayerId": None}))
        signed = game.wait_screen(lambda shot: "Sign out" in shot.texts)
        tw.keep_screenshot(signed, "accounts-settings-signed-in")
        self.assertIn("Signed in as " + NAME, signed.texts)
        game.key("Escape")
        game.pause(1.5)

        # A whole game; the result screen submits to the boards.
        before = self.press("playButton", r"^Main menu: play$")
        game.wait_for(r"^SceneLoaded: GameScene$", before, 30)
        game.pause(1.5)
        tw.play_until_game_over(game, before, timeout=150)
        m, _ = game.wait_for(r"^Result screen: score (\d+)$", before, 20)
        score = int(m.group(1))
        game.wait_for(r"^Score %d reported to highscoreBestGameScore$" % score, before, 15)
        game.wait_for(r"^Score \d+ reported to highscoreBestCreatureScore$", before, 15)
        status, board = self.api("/api/leaderboards/highscoreBestGameScore")
        self.assertEqual((status, board["entries"]), (200, [{"rank": 1, "name": NAME, "score": score}]))
        # The finished game put the device ahead of the cloud: it is written with its cover.
        game.wait_for(r"^TessmoorCloudSave completed cloud save$", before, 15)
        status, saved = self.api("/api/savedgames", token)
        self.assertEqual(status, 200)
        self.assertEqual([(s["progress"], s["hasCover"]) for s in saved["savedGames"]], [(1, True)])
        game.wait_for(r"^Result screen: tally done$", before, 20)
        game.pause(0.5)
        quit_at = self.press("quitButton", r"^Result screen: quit$")
        game.wait_for(r"^SceneLoaded: MainScene$", quit_at, 30)
        game.pause(1.0)

        # The leaderboard menu: the best set board is empty (no set of six yet); "Best game"
        # holds the score with the player's name and rank.
        self.press("highscoreButton", r"^Main menu: highscores$")
        game.wait_screen(lambda shot: "No scores yet." in shot.texts)
        game.click_target("bestGameButton", still=True)
        shown = game.wait_screen(lambda shot: NAME in shot.texts)
        tw.keep_screenshot(shown, "accounts-leaderboard")
        for text in ("1.", str(score), NAME, "You: 1.  %d" % score):
            self.assertIn(text, shown.texts, game.tail())
        game.key("Escape")
        game.pause(1.5)

        # Sign out from the settings: the token is dropped here and dead at the service.
        self.press("settingsButton", r"^Main menu: settings$")
        out_at = game.mark()
        game.click_target("googlePlayButton", still=True)
        game.wait_for(r"^Signed out$", out_at, 10)
        game.wait_screen(lambda shot: "Sign in" in shot.texts)
        stored = game.preferences()
        self.assertNotIn("accountToken", stored)
        self.assertEqual((stored.get("authBefore"), stored.get("autoConnectDisabled")), (False, True))
        self.assertEqual(self.api("/api/account", token)[0], 401)


if __name__ == "__main__":
    BINARY, SERVER = sys.argv[1], sys.argv[2]
    manager = tw.start_window_manager()
    try:
        unittest.main(argv=sys.argv[:1], verbosity=2)
    finally:
        tw.stop_window_manager(manager)
