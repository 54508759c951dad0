#pragma once
// The cover picture of a cloud save: the finished board seen from above, drawn small, one
// disc per tile in the colour of the kingdom of the god standing on it (free tiles dark), on
// the menus' blue. About 28 KB of PNG, far below the service's limit.
#include <string>

namespace tessmoor {

class BoardController;

namespace boardcover {

inline constexpr int kWidth = 96;
inline constexpr int kHeight = 96;

// PNG bytes; a board without tiles gives the background alone.
std::string Render(const BoardController& board);

} // namespace boardcover
} // namespace tessmoor
