#pragma once
// The ranking of the bot that looks for games that come back to a state they were in: it
// plays for free where it can and prefers the cards that take a god off the board, next to a
// god they can take, so that tiles are freed again and again without spending mana.
#include <random>

namespace tessmoor {
class Card;
class GameController;
class HexTile;
} // namespace tessmoor

namespace tessmoor::sim {

// The rank of placing the card's god on the free tile at that price; higher is better.
double CycleBotRank(const GameController& gc, const Card& card, const HexTile& tile, int price, std::mt19937& random);

} // namespace tessmoor::sim
