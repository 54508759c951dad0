/*
 * Gives the pool one builder for each tutorial object. A builder names the root it is handed after
 * its template, adds the controller and lets that build its own parts.
 */
#include "tutorial/TutorialTemplates.h"

#include "platform/Node.h"
#include "platform/ObjectPool.h"
#include "tutorial/TutorialArrowController.h"
#include "tutorial/TutorialBubbleController.h"

namespace tessmoor {

void RegisterTutorialTemplates(ObjectPool& pool) {
    pool.RegisterTemplate(kTutorialBubbleTemplate, [](Node& root) {
        root.SetName(kTutorialBubbleTemplate);
        root.AddComponent<TutorialBubbleController>().BuildParts();
    });
    pool.RegisterTemplate(kTutorialArrowTemplate, [](Node& root) {
        root.SetName(kTutorialArrowTemplate);
        root.AddComponent<TutorialArrowController>().BuildParts();
    });
}

} // namespace tessmoor
