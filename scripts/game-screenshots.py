#!/usr/bin/env python3
"""Pictures of the game scene at several window sizes and in both languages, for looking at.

Usage (inside xvfb-run with a screen large enough, e.g. -screen 0 1920x2400x24):
    scripts/game-screenshots.py build/default/tessmoor OUTPUT_FOLDER [WxH ...]

For each size and language: the main menu, the board after the first deal, and the board with
the middle draft card picked up and held (the free tiles show their prices).
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app"))
import tessmoor_window as tw  # noqa: E402

SIZES = ["1080x1920", "1080x2340", "1536x2048", "1600x900", "1920x1080", "1280x720", "800x600"]
LANGUAGES = ["English", "German"]


def hold_middle_card(game):
    """Presses on the middle draft card and lifts it a little towards the board, leaving the
    button down."""
    where = game.layout()
    dx, dy = where["draft"]
    towards = (-300, 0) if where["shape"] == "landscape" else (0, 300)
    x0, y0 = game.pixel(dx, dy)
    x1, y1 = game.pixel(dx + towards[0] * where["draft_scale"], dy + towards[1] * where["draft_scale"])
    tw.xdotool("mousemove", "--window", game.window, x0, y0)
    time.sleep(0.05)
    tw.xdotool("mousedown", "1")
    for k in (1, 2, 3):
        time.sleep(0.05)
        tw.xdotool("mousemove", "--window", game.window, x0 + (x1 - x0) * k // 3, y0 + (y1 - y0) * k // 3)


def main():
    binary, folder, sizes = tw.screenshot_run(SIZES)
    keep = tw.keep_in
    for size, w, h in sizes:
        for language in LANGUAGES:
            name = "%s-%s" % (size, language)
            with tw.Game(binary, size=(w, h), seed=tw.tutorial_shown(), speed=2,
                         args=("--language", language)) as game:
                game.wait_for(r"^SceneLoaded: MainScene$", 0, 30)
                game.pause(1.5)
                keep(game.screenshot(), folder, name + "-menu")
                start = game.mark()
                game.click_target("playButton")
                game.wait_for(r"^SceneLoaded: GameScene$", start, 30)
                game.wait_for(r"^Create Draft$", start, 30)
                game.pause(3.0)
                keep(game.screenshot(), folder, name + "-game")
                hold_middle_card(game)
                game.pause(0.8)
                keep(game.screenshot(), folder, name + "-card-picked-up")
                tw.xdotool("mouseup", "1")


if __name__ == "__main__":
    tw.run_with_window_manager(main)
