#pragma once
// The moves of a weekly game in the compact text that the daily upload carries, so that the
// web service can play the game again from the day's start. Every move is a letter and its
// digits, one after the other without separators:
//   p S X Y  a placement of draft slot S (0 to 2) on the board tile (X, Y), both 0 to 9
//   r        a refresh the player asked for
//   l S      the lock of draft slot S
//   u        the unlock of every locked card
//   a        the end of the game asked for from the pause menu (its last move)
// "p023rl1p114" is: place slot 0 on (2, 3), refresh, lock slot 1, place slot 1 on (1, 4).
// Both sides include this header, so the text the game writes is the text the service reads.
#include "protocol/ReplayLimits.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessmoor::protocol {

enum class ReplayMoveKind { place, refresh, lock, unlock, abandon };

struct ReplayMove {
    ReplayMoveKind kind = ReplayMoveKind::refresh;
    int slot = 0;
    int x = 0;
    int y = 0;

    bool operator==(const ReplayMove&) const = default;
};

inline constexpr int replaySlotCount = 3;
// The longest move text: every move a placement.
inline constexpr std::size_t maxReplayMovesLength = static_cast<std::size_t>(maxReplayActions) * 4;

// The move's text, or nothing for a slot or tile that has no digit of its own.
inline std::optional<std::string> WriteReplayMove(const ReplayMove& move) {
    const auto digit = [](int value, int limit) -> std::optional<char> {
        if (value < 0 || value >= limit)
            return std::nullopt;
        return static_cast<char>('0' + value);
    };
    switch (move.kind) {
    case ReplayMoveKind::refresh:
        return std::string("r");
    case ReplayMoveKind::unlock:
        return std::string("u");
    case ReplayMoveKind::abandon:
        return std::string("a");
    case ReplayMoveKind::lock:
        if (const auto s = digit(move.slot, replaySlotCount))
            return std::string{'l', *s};
        return std::nullopt;
    case ReplayMoveKind::place: {
        const auto s = digit(move.slot, replaySlotCount), x = digit(move.x, 10), y = digit(move.y, 10);
        if (s && x && y)
            return std::string{'p', *s, *x, *y};
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// Reads a move text; on a fault, nothing, and error says what is wrong where. Empty text holds
// no moves, and text longer than maxReplayMovesLength or with more than maxReplayActions moves
// is refused before it is read further.
inline std::optional<std::vector<ReplayMove>> ReadReplayMoves(std::string_view text, std::string& error) {
    if (text.size() > maxReplayMovesLength) {
        error = "the moves are longer than " + std::to_string(maxReplayMovesLength) + " characters";
        return std::nullopt;
    }
    std::vector<ReplayMove> moves;
    std::size_t i = 0;
    const auto digitAt = [&](std::size_t at, int limit) -> std::optional<int> {
        if (at >= text.size() || text[at] < '0' || text[at] > '9' || text[at] - '0' >= limit)
            return std::nullopt;
        return text[at] - '0';
    };
    while (i < text.size()) {
        if (moves.size() >= static_cast<std::size_t>(maxReplayActions)) {
            error = "more than " + std::to_string(maxReplayActions) + " moves";
            return std::nullopt;
        }
        const std::size_t at = i;
        ReplayMove move;
        const char letter = text[i++];
        if (letter == 'r') {
            move.kind = ReplayMoveKind::refresh;
        } else if (letter == 'u') {
            move.kind = ReplayMoveKind::unlock;
        } else if (letter == 'a') {
            move.kind = ReplayMoveKind::abandon;
        } else if (letter == 'l') {
            const auto slot = digitAt(i, replaySlotCount);
            if (!slot) {
                error = "move " + std::to_string(moves.size() + 1) + " (at character " + std::to_string(at + 1) +
                        "): a lock needs a slot 0 to 2";
                return std::nullopt;
            }
            move = {ReplayMoveKind::lock, *slot, 0, 0};
            i += 1;
        } else if (letter == 'p') {
            const auto slot = digitAt(i, replaySlotCount), x = digitAt(i + 1, 10), y = digitAt(i + 2, 10);
            if (!slot || !x || !y) {
                error = "move " + std::to_string(moves.size() + 1) + " (at character " + std::to_string(at + 1) +
                        "): a placement needs a slot 0 to 2 and a tile's two digits";
                return std::nullopt;
            }
            move = {ReplayMoveKind::place, *slot, *x, *y};
            i += 3;
        } else {
            error = "move " + std::to_string(moves.size() + 1) + " (at character " + std::to_string(at + 1) +
                    "): not one of the letters p, r, l, u, a";
            return std::nullopt;
        }
        moves.push_back(move);
    }
    return moves;
}

} // namespace tessmoor::protocol
