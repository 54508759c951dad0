#pragma once
// The tutorial's pooled objects: the templates "TutorialBubble" and "TutorialArrow" of the
// pool "Game".
namespace tessmoor {

class ObjectPool;

void RegisterTutorialTemplates(ObjectPool& pool);

} // namespace tessmoor
