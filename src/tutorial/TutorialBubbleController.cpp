/*
 * Shows one pooled bubble whose frame follows the height of its text. CoDisplay resets everything
 * a former use may have left and pops the bubble up, CoUpdateText swaps the words in three timed
 * stages, and CoRemove fades the parts and returns the node to the pool. The stages span waits, so
 * they compare generation_ with the number they began with and give up once a display or removal
 * has raised it.
 */
#include "tutorial/TutorialBubbleController.h"

#include "core/Feedback.h"
#include "core/GamePool.h"
#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "platform/TextMarkup.h"
#include "platform/Tween.h"
#include "ui/UIUtility.h"

namespace tessmoor {
namespace {
// The start size is read at the call and blended from there: a height going from 120 to 180 stands
// at 150 when t is 0.5.
Tween DoSize(Node& node, Vec2 to, float seconds) {
    const Vec2 from = node.drawable.size;
    Node* n = &node;
    return DoValue(&node, 0, 1, seconds, [n, from, to](float t) {
        n->drawable.size = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
    });
}

Node& Part(Node& parent, const char* name, const char* sprite) {
    Node& n = parent.CreateChild(name);
    n.drawable.kind = DrawKind::Sprite;
    n.drawable.sprite = sprite;
    return n;
}
} // namespace

// Measured with the same font size and wrap width that BuildParts gives floaterText; if the two
// differed, the frame would not fit the words.
float TutorialBubbleController::TextHeight(const std::string& text) {
    return TextMeasure::PreferredSize(text, kFontSize, kTextWidth).y;
}

void TutorialBubbleController::BuildParts() {
    Node& root = node();
    shadow = &Part(root, "shadow", "tutorialBubbleShadow");
    shadow->localPosition = {0, -10, 0};
    frameBg = &Part(root, "frameBg", "tutorialBubbleFill");
    frame = &Part(root, "frame", "tutorialBubbleFrame");
    floaterText = &root.CreateChild("floaterText");
    floaterText->drawable.kind = DrawKind::Text;
    floaterText->drawable.fontSize = kFontSize;
    floaterText->drawable.wrap = true;
    floaterText->drawable.size = {kTextWidth, 100};
    floaterText->color = UIUtility::HexToColor("#2B3046");
    SizeFrames(100);
}

// For a text height of 100 the fill is 990 by 110, the frame and its shadow 1000 by 120.
// TweenFrames must use the same margins, or the bubble would change shape after its first text
// change.
void TutorialBubbleController::SizeFrames(float h) {
    frameBg->drawable.size = {kFillWidth, h + 10};
    frame->drawable.size = {kFrameWidth, h + 20};
    shadow->drawable.size = {kFrameWidth, h + 20};
    floaterText->drawable.size = {kTextWidth, h};
}

void TutorialBubbleController::TweenFrames(float h, float seconds) {
    DoSize(*frameBg, {kFillWidth, h + 10}, seconds).SetEase(Ease::InOutSine);
    DoSize(*frame, {kFrameWidth, h + 20}, seconds).SetEase(Ease::InOutSine);
    DoSize(*shadow, {kFrameWidth, h + 20}, seconds).SetEase(Ease::InOutSine);
    floaterText->drawable.size = {kTextWidth, h};
}

Co TutorialBubbleController::CoDisplay(std::string text) {
    // A node from the pool may still carry tweens or a waiting text change. Both are ended before
    // sizes, colours and positions are set, since they would otherwise write over them.
    ++generation_;
    KillTweens(node());
    for (Node* part : {shadow, frameBg, frame, floaterText})
        KillTweens(*part);
    shadow->sortingOrder = 249;
    frameBg->sortingOrder = 250;
    frame->sortingOrder = 251;
    floaterText->sortingOrder = 251;
    frameBg->color.a = 1;
    frame->color.a = 1;
    shadow->color.a = 0.5f;
    floaterText->color.a = 1;
    floaterText->localPosition = {};
    textRestY_ = 0;

    floaterText->drawable.text = text;
    SizeFrames(TextHeight(text));

    node().localScale = {0, 0, 1};
    DoScale(node(), 1.0f, 0.3f).SetEase(Ease::OutBack);
    co_return;
}

Co TutorialBubbleController::CoUpdateText(std::string text) {
    const int generation = generation_;
    // The old text leaves upwards while the bubble gives a little.
    DoScale(node(), 0.98f, 0.1f).SetEase(Ease::InSine);
    DoFade(*floaterText, 0, 0.2f).SetEase(Ease::InSine);
    DoLocalMove(*floaterText, {0, textRestY_ + 10, 0}, 0.2f).SetEase(Ease::InSine);
    co_await Wait(0.2f);
    if (generation != generation_)
        co_return;

    // The words are exchanged while the old ones are faded out, so neither the swap nor the jump
    // of the text area to its new height is seen; the frames take 0.2 seconds to follow.
    floaterText->drawable.text = text;
    TweenFrames(TextHeight(text), 0.2f);
    co_await Wait(0.2f);
    if (generation != generation_)
        co_return;

    // The new one rises into place from 10 below.
    floaterText->localPosition = {0, textRestY_ - 10, 0};
    DoFade(*floaterText, 1, 0.2f).SetEase(Ease::OutSine);
    DoLocalMove(*floaterText, {0, textRestY_, 0}, 0.2f).SetEase(Ease::OutSine);
    DoScale(node(), 1.0f, 0.25f).SetEase(Ease::OutBack);
}

Co TutorialBubbleController::CoRemove() {
    ++generation_;
    KillTweens(node());
    DoLocalMove(node(), node().localPosition + Vec3{0, 140, 0}, 1.1f).SetEase(Ease::InOutSine);
    for (Node* part : {frame, frameBg, shadow, floaterText}) {
        KillTweens(*part);
        DoFade(*part, 0, 0.8f);
    }
    // The node goes back when the fade is done, at 0.8 seconds, although the rise is timed for
    // 1.1.
    co_await Wait(0.8f);
    GamePool().Return(node());
}

} // namespace tessmoor
