#!/usr/bin/env python3
"""Pictures of the menus at several window sizes, for looking at them.

Usage (inside xvfb-run with a screen large enough, e.g. -screen 0 1920x2400x24):
    scripts/menu-screenshots.py build/default/tessmoor OUTPUT_FOLDER [WxH ...]

For each size and language (English, German): the main menu, the play-mode menu, the
settings, the language menu, the pause menu, and the result screen with a partial set (a first
game) and with a full set.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app"))
import tessmoor_window as tw  # noqa: E402

SIZES = ["1080x1920", "1080x2340", "1536x2048", "1600x900"]
LANGUAGES = ["English", "German"]


def finished_game(game, full):
    """From the main menu: a game ended at once through the pause menu; the result screen."""
    start = game.mark()
    game.click_target("playButton")
    game.wait_for(r"^SceneLoaded: GameScene$", start, 30)
    game.wait_for(r"^Create Draft$", start, 30)
    game.pause(2.5)
    game.click_target("pauseButton")
    game.wait_for(r"^Pause menu$", start, 10)
    game.pause(1.0)
    return start


def shoot(binary, dims, keep):
    for language in LANGUAGES:
        shoot_in(binary, dims, language, keep)


def shoot_in(binary, dims, language, keep):
    w, h = dims
    size = "%dx%d-%s" % (dims[0], dims[1], language)
    seed = tw.tutorial_shown()
    with tw.Game(binary, size=(w, h), seed=seed, speed=2, args=("--language", language)) as game:
        game.wait_for(r"^SceneLoaded: MainScene$", 0, 30)
        game.pause(1.5)
        keep(game.screenshot(), size + "-main-menu")
        game.click_target("modesButton")
        game.pause(1.0)
        keep(game.screenshot(), size + "-play-mode-menu")
        game.key("Escape")
        game.pause(1.2)
        game.click_target("settingsButton")
        game.pause(1.0)
        keep(game.screenshot(), size + "-settings")
        game.click_target("languageButton")
        game.pause(1.6)
        keep(game.screenshot(), size + "-language-menu")
        game.key("Escape")
        game.pause(1.2)
        start = finished_game(game, False)
        keep(game.screenshot(), size + "-pause-menu")
        game.click_target("abandonButton", timeout=10, still=True)
        game.wait_for(r"^Result screen: tally done$", start, 30)
        game.pause(1.0)
        keep(game.screenshot(), size + "-result-partial-set")
        game.click_target("quitButton")
        game.wait_for(r"^SceneLoaded: MainScene$", start, 30)
        game.pause(1.5)
        # Four more scores make the next game's set full.
        records = game.stored_records()
        scores = records["highscoresData"]["highscoreList"]
        game.key("Escape")
        game.wait_exit()
        data = game.data_dir
        game.own_data = False
    full_seed = tw.tutorial_shown()
    full_seed["persistenData"] = tw.player_data(
        general={"hasShownTutorialIntroduction": True, "hasResetHighscore": True},
        highscores={"highscoreList": scores + [{"gameMode": 0, "score": s} for s in (152, 171, 139, 160)],
                    "bestGameHighscore": 120})
    with tw.Game(binary, size=(w, h), seed=full_seed, speed=2, data_dir=data,
                 args=("--language", language)) as game:
        game.own_data = True
        game.wait_for(r"^SceneLoaded: MainScene$", 0, 30)
        game.pause(1.5)
        start = finished_game(game, True)
        game.click_target("abandonButton", timeout=10, still=True)
        game.wait_for(r"^Result screen: tally done$", start, 30)
        game.pause(1.5)
        keep(game.screenshot(), size + "-result-full-set")


if __name__ == "__main__":
    tw.run_picture_script(sys.argv, SIZES, shoot)
