#pragma once
// One tick's input: for each player, the buttons of that tick as one byte.
// It is the only thing from outside the match that the step reads; replays
// store it, rollback predicts and corrects it, the network carries it.

#include <cstdint>

// A button's bit is set when the button is held at the tick, or was pressed
// at any moment since the tick before (a tap shorter than a tick still
// counts). The step sees a press as a bit that was clear the tick before.
enum Button : std::uint8_t {
    kButtonUp = 1u << 0,
    kButtonDown = 1u << 1,
    kButtonLeft = 1u << 2,
    kButtonRight = 1u << 3,
    kButtonStrike = 1u << 4,  // also answers 1 in the quiz
    kButtonThrow = 1u << 5,   // also answers 2 in the quiz
    kButtonPause = 1u << 6,   // set (for a tick) pauses the match
    kButtonResume = 1u << 7,  // set or cleared ends the pause
};

// The six buttons a fighter obeys in play: the four directions, strike and throw.
constexpr std::uint8_t kFighterButtons =
    kButtonUp | kButtonDown | kButtonLeft | kButtonRight | kButtonStrike | kButtonThrow;

struct TickInput {
    std::uint8_t buttons[2];  // player 0, player 1
};
