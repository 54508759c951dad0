#pragma once
// The game scene's object pool: cards, gods, mana gems, particles, effects and the tutorial's
// bubbles and arrows are taken from it and given back to it. It lives with the scene.
namespace tessmoor {

class ObjectPool;

inline constexpr const char* kGamePoolName = "Game";

// The pool kGamePoolName of the running engine's scenes.
ObjectPool& GamePool();

} // namespace tessmoor
