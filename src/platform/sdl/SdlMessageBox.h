#pragma once
// A message box of the desktop's own, for what must be read where the game cannot draw a
// panel. It waits until the player closes it.
#include <string>

namespace tessmoor {

void ShowErrorMessageBox(const std::string& title, const std::string& message);

} // namespace tessmoor
