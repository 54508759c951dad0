// The moves' text of the daily upload: what the game writes reads back the same, and every
// text that is not moves is refused with the place of its fault, within a fixed bound.
#include "protocol/ReplayMoves.h"

#include <gtest/gtest.h>

namespace tessmoor::protocol {
namespace {

using Kind = ReplayMoveKind;

TEST(ReplayMoves, AGameWrittenMoveByMoveReadsBackTheSame) {
    const std::vector<ReplayMove> game = {{Kind::place, 0, 2, 3}, {Kind::refresh, 0, 0, 0}, {Kind::lock, 1, 0, 0},
                                          {Kind::place, 1, 1, 4}, {Kind::unlock, 0, 0, 0}, {Kind::place, 2, 0, 0},
                                          {Kind::abandon, 0, 0, 0}};
    std::string text;
    for (const ReplayMove& move : game)
        text += WriteReplayMove(move).value();
    // A move is its letter followed by its digits: a placement writes three, as p023, a lock only
    // its slot, as l1, and refresh, unlock and abandon none.
    EXPECT_EQ(text, "p023rl1p114up200a");
    std::string error;
    const auto read = ReadReplayMoves(text, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, game);
    // Empty text is a game without moves, not a fault.
    EXPECT_TRUE(ReadReplayMoves("", error).value().empty());
}

TEST(ReplayMoves, MovesWithoutADigitOfTheirOwnAreNotWritten) {
    EXPECT_FALSE(WriteReplayMove({Kind::place, 3, 0, 0}));
    EXPECT_FALSE(WriteReplayMove({Kind::place, 0, 10, 0}));
    EXPECT_FALSE(WriteReplayMove({Kind::place, 0, 0, -1}));
    EXPECT_FALSE(WriteReplayMove({Kind::lock, -1, 0, 0}));
}

TEST(ReplayMoves, TextThatIsNotMovesIsRefusedWithWhereItGoesWrong) {
    struct Case {
        std::string text;
        const char* fault;
    };
    // Positions count from 1: in "rp3" the r is move 1, so the fault is in move 2 at character 2.
    // The longest move has 4 characters, so 400 moves fit in exactly 1600; 1601 letters break both
    // limits and are reported as too long, 401 only the number of moves. The split literal keeps
    // \0 and the 1 from being read as one octal escape, and the length 4 keeps the text past the
    // zero byte.
    const std::vector<Case> cases = {
        {"p02", "move 1 (at character 1): a placement needs"},
        {"rp3", "move 2 (at character 2): a placement needs a slot 0 to 2"},
        {"l3", "a lock needs a slot 0 to 2"},
        {"rr x", "move 3 (at character 3): not one of the letters"},
        {"R", "not one of the letters"},
        {std::string("p0\0" "1", 4), "a placement needs"},
        {"\xff\xfe", "not one of the letters"},
        {std::string(maxReplayMovesLength + 1, 'r'), "longer than 1600 characters"},
        {std::string(static_cast<std::size_t>(maxReplayActions) + 1, 'r'), "more than 400 moves"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ReadReplayMoves(c.text, error)) << c.fault;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

} // namespace
} // namespace tessmoor::protocol
