#!/usr/bin/env python3
"""Pictures of the chaos selection and the card library at several window sizes.

Usage (inside xvfb-run with a screen large enough, e.g. -screen 0 1920x2400x24):
    scripts/chaos-screenshots.py build/default/tessmoor OUTPUT_FOLDER [WxH ...]

For each size and language: the chaos selection with half of the gods on cards (the Desert tab,
whose free gods wait in their places) and with all of them, from a stored chaos deck; the card
library on its first tab and on the Snow tab.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "app"))
import tessmoor_window as tw  # noqa: E402

SIZES = ["800x600", "1600x900", "1080x1920"]
LANGUAGES = ["English", "German"]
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
    for language in LANGUAGES:
        name = "%dx%d-%s" % (w, h, language)
        for filled, state in ((18, "half"), (36, "full")):
            with tw.Game(binary, size=(w, h), seed=seed(filled), speed=2, args=("--language", language)) as game:
                game.wait_for(r"^SceneLoaded: MainScene$", 0, 30)
                game.pause(1.5)
                # Each control is clicked once its panel has come to rest.
                game.click_target("modesButton", timeout=10, still=True)
                game.click_target("constructedButton", timeout=10, still=True)
                game.wait_for(r"^Play menu: chaos deck$", 0, 10)
                game.pause(1.0)
                if filled == 18:
                    game.click_target("TabDesert", timeout=10, still=True)
                    game.pause(0.6)
                keep(game.screenshot(), "%s-chaos-%s" % (name, state))
        with tw.Game(binary, size=(w, h), seed=seed(0), speed=2, args=("--language", language)) as game:
            game.wait_for(r"^SceneLoaded: MainScene$", 0, 30)
            game.pause(1.5)
            game.click_target("libraryButton", timeout=10, still=True)
            game.click_target("TabFire", timeout=10, still=True)
            keep(game.screenshot(), name + "-library-fire")
            game.click_target("TabSnow", timeout=10, still=True)
            game.pause(0.8)
            keep(game.screenshot(), name + "-library-snow")


if __name__ == "__main__":
    tw.run_picture_script(sys.argv, SIZES, shoot)
