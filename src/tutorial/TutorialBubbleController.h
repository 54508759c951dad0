#pragma once
// A speech bubble of the tutorial, taken from the pool "Game" as "TutorialBubble". It sizes
// its frame to its text, changes its text with a small lift-and-settle, and rises and fades
// away when removed, going back to the pool at the end.
#include "platform/Component.h"

#include <string>

namespace tessmoor {

class Node;

inline constexpr const char* kTutorialBubbleTemplate = "TutorialBubble";

class TutorialBubbleController : public Component {
public:
    static constexpr float kFillWidth = 990;
    static constexpr float kFrameWidth = 1000;
    // The text's own width inside the frame, and its size.
    static constexpr float kTextWidth = 920;
    static constexpr float kFontSize = 46;

    Node* floaterText = nullptr;
    Node* frame = nullptr;
    Node* frameBg = nullptr;
    Node* shadow = nullptr;

    // The height of the text as it is laid out in the bubble.
    static float TextHeight(const std::string& text);

    Co CoDisplay(std::string text);
    Co CoUpdateText(std::string text);
    Co CoRemove();

    // Makes the parts of a new bubble under its node.
    void BuildParts();

private:
    void SizeFrames(float textHeight);
    void TweenFrames(float textHeight, float seconds);
    float textRestY_ = 0;
    // Bumped by a removal, so that a text change under way stops where it stands.
    int generation_ = 0;
};

} // namespace tessmoor
