/*
 * Keeps one list of plain pointers, shared by all menu panels, which Awake appends to and closing
 * or destruction takes from.
 */
#include "shell/MenuPanel.h"

#include <algorithm>

namespace tessmoor {
namespace {
std::vector<MenuPanel*>& Panels() {
    static std::vector<MenuPanel*> panels;
    return panels;
}
void Forget(MenuPanel* panel) {
    std::erase(Panels(), panel);
}
} // namespace

const std::vector<MenuPanel*>& MenuPanel::OpenPanels() {
    return Panels();
}

MenuPanel* MenuPanel::TopPanel() {
    return Panels().empty() ? nullptr : Panels().back();
}

void MenuPanel::Awake() {
    // Removed first, so that a panel is listed once and moves to the end.
    Forget(this);
    Panels().push_back(this);
}

void MenuPanel::OnDestroy() {
    Forget(this);
}

void MenuPanel::MarkClosing() {
    Forget(this);
}

} // namespace tessmoor
