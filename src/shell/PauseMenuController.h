#pragma once
// The pause menu of the game scene: back to the board, save and quit to the main menu (the
// game is saved after every turn, so it can be continued), abandon the game (it ends at once
// and goes to the result screen), and the sound and music volumes.
#include "shell/MenuPanel.h"

namespace tessmoor {

class GameController;
class Node;
class Slider;

class PauseMenuController : public MenuPanel {
public:
    static constexpr int kSortingOrder = 260;

    GameController* GC = nullptr;
    Node* quitText = nullptr;
    Node* abandonText = nullptr;
    Slider* soundSlider = nullptr;
    Slider* musicSlider = nullptr;

    void Setup();
    void Back() override;
    void Quit();
    void Abandon();
    void OnSoundSliderScrolled(float amount);
    void OnMusicSliderScrolled(float amount);

    // Makes the menu in the game scene and sets it up.
    static PauseMenuController& Open(Node& parent, GameController& gc);

private:
    void Hide();
};

} // namespace tessmoor
