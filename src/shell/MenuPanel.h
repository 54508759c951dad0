#pragma once
// A panel the back key can close: every open panel of the menus registers here while it
// lives and is not closing, and the back key closes the one opened last. A panel derives
// from MenuPanel and says what its back step is (close, or the panel's own way out such as
// the result screen's quit).
#include "platform/Component.h"

#include <vector>

namespace tessmoor {

class MenuPanel : public Component {
public:
    // What the back key does on this panel.
    virtual void Back() = 0;

    // The open panels, oldest first.
    static const std::vector<MenuPanel*>& OpenPanels();
    // The panel opened last, or none.
    static MenuPanel* TopPanel();

    void Awake() override;
    void OnDestroy() override;

protected:
    // A closing panel no longer counts as open.
    void MarkClosing();
};

} // namespace tessmoor
