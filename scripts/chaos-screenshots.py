#!/usr/bin/env python3
"""Pictures of the chaos selection and the card library at several window sizes.

Usage (inside xvfb-run with a screen large enough, e.g. -screen 0 1920x2400x24):
    scripts/chaos-screenshots.py build/default/tessmoor OUTPUT_FOLDER [WxH ...]

For each size: the chaos selection with no god on a card, half of them (the Stone tab, whose
free gods wait in their places) and all of them, from a stored chaos deck; the card library
on its first tab and on the Snow tab.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app"))
import tessmoor_window as tw  # noqa: E402

SIZES = ["1080x1920", "1600x900"]
# Every card but WaterCreature7 (16), spread over the places.
CARDS = [c for c in range(64) if c != 16]


def stored_deck(filled):
    return [{"isInUse": k < filled, "cardName": CARDS[(k * 5) % 63] if k < filled else 0,
             "godName": k, "godKingdomType": k // 6} for k in range(36)]


def seed(filled):
    general = {"hasShownTutorialIntroduction": True, "hasResetHighscore": True,
               "chaosDeck": stored_deck(filled)}
    return {"persistenData": tw.player_data(general=general)}


def shoot(binary, dims, keep):
    w, h = dims
    size = "%dx%d" % dims
    for filled, name in ((0, "empty"), (18, "half"), (36, "full")):
        with tw.Game(binary, size=(w, h), seed=seed(filled), speed=2) as game:
            game.wait_for(r"^SceneLoaded: MainScene$", 0, 30)
            game.pause(1.5)
            game.click_target("modesButton")
            game.pause(1.0)
            game.click_target("constructedButton")
            game.pause(1.5)
            if filled == 18:
                game.click_target("TabStone")
                game.pause(0.6)
            keep(game.screenshot(), "%s-chaos-%s" % (size, name))
    with tw.Game(binary, size=(w, h), seed=seed(0), speed=2) as game:
        game.wait_for(r"^SceneLoaded: MainScene$", 0, 30)
        game.pause(1.5)
        game.click_target("libraryButton")
        game.pause(1.5)
        keep(game.screenshot(), size + "-library-fire")
        game.click_target("TabSnow")
        game.pause(0.8)
        keep(game.screenshot(), size + "-library-snow")


if __name__ == "__main__":
    tw.run_picture_script(sys.argv, SIZES, shoot)
