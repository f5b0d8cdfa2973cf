#pragma once
// The state of one match: everything the step reads and writes, in one plain
// record with no pointers: the fighters, the obstacles, the item slots, the
// clock, the phase (play, quiz, pause, end), the quiz's questions and the
// computer's memory. Saving a match for a rollback, or checking a replay, is a
// copy. The devices, the layout and the sheets live with the screens.

#include <cstdint>
#include <type_traits>

#include "sim/deck.h"
#include "sim/input.h"
#include "sim/quiz.h"

// A box on the screen or in a sheet, laid out as the drawing's own rectangle.
struct Box {
    std::int16_t x;
    std::int16_t y;
    std::uint16_t w;
    std::uint16_t h;
};

// A fighter. dir is its 64 x 128 cell on the screen, sour the cell in the
// player sheet: x = 320 * index + 64 * posSrc, y = facing row (0 down,
// 128 left, 256 right, 384 up).
struct pa {
    Box dir;
    Box sour;
    int pv;     // health; the fighter dies when it leaves 1..100
    int vig;    // energy 0..40, one more each tick
    int score;  // points, never negative
    int bonus;  // 1 while holding the bonus token
    int orix;   // spawn point
    int oriy;
    int tmpA1;   // strike cooldown in ticks
    int tmpA2;   // throw cooldown in ticks
    int type;    // 0 obeys player 0's controls, 1 player 1's
    int posMov;  // consecutive ticks with a direction held
    int posSrc;  // frame: 0-3 walk cycle (1 standing), 4 strike pose
};

// An obstacle on the arena grid.
struct ob {
    Box dir;
    Box sour;
    int type;  // type code from the level file
};

// A projectile or the bonus token.
struct it {
    Box dir;
    Box sour;
    int type;   // -1 free, 0 vertical projectile, 1 horizontal projectile, 2 bonus token
    int direc;  // 0 towards growing coordinates, 1 towards shrinking ones
    int user;   // thrower, never hit by its own projectile; -1 for the token
};

constexpr int kObjetMax = 66;
constexpr int kMatchMinutes = 5;
constexpr int kItemMax = 20;

// Arena geometry.
constexpr int kGridX = 48;  // cell n sits at (48 + 64 * (n % 11), 120 + 64 * (n / 11))
constexpr int kGridY = 120;
constexpr int kGridColumns = 11;
constexpr int kCell = 64;
constexpr int kTokenShownX[2] = {216, 519};  // where each player's held token is shown
constexpr int kTokenShownY = 20;

// What a tick made heard: the step clears ma::sons as it starts and raises
// these bits at the moment of each event; the screen plays them once the
// step is over, so the rules never touch the audio device.
enum SoundEvent : unsigned {
    kSoundStrike = 1u << 0,    // a strike swung
    kSoundHit = 1u << 1,       // a strike landed
    kSoundThrow = 1u << 2,     // a bolt thrown
    kSoundImpact = 1u << 3,    // a bolt hit a fighter
    kSoundToken = 1u << 4,     // the token picked up
    kSoundDeath = 1u << 5,     // a fighter died
    kSoundQuizOpen = 1u << 6,  // the quiz comes up
    kSoundQuizTick = 1u << 7,  // one of the quiz's last three seconds
    kSoundRight = 1u << 8,     // a right answer at the reveal
    kSoundWrong = 1u << 9,     // a wrong answer at the reveal
    kSoundFanfare = 1u << 10,  // the end of the match
};

// What the match is doing. Play runs the rules; the quiz counts down while
// the players answer, the reveal shows the marks, then play goes on; the
// pause holds everything; the end shows the leader, then the match is over.
enum class Phase : std::int32_t { kPlay, kQuiz, kReveal, kPause, kEnd, kOver };

// Everything one match needs, in game()'s own storage.
struct ma {
    pa playeurS[2];
    ob objetS[kObjetMax];
    int objNbr;
    it itemS[kItemMax];
    // The slots as the item pass left them, before the player pass threw or
    // moved anything: what this tick's frame shows.
    it shownItems[kItemMax];
    int testcol[4];  // blocked directions: 0 down, 1 up, 2 left, 3 right
    int timeS[2];    // match clock: [0] seconds, [1] minutes
    int ordrD[2];    // draw order of the players, back to front
    int nbplayeur;
    int ia;         // 1 when the computer plays player 0
    int cmdType;    // the record the computer plays
    int iaMove;     // the computer's last action code
    int cooldown1;  // the computer's own strike and throw cooldowns
    int cooldown2;
    Phase phase;
    int phaseTicks;   // ticks since the phase began (the quiz's and the end's countdowns)
    int secondTicks;  // ticks of play since the last counted second
    std::uint8_t lastButtons[2];  // the tick before's input: a press is a bit set since
    // The kFighterButtons each player's fighter obeys, from the last tick of
    // play's input; player 0's pressed by the computer in a match against it.
    std::uint8_t controls[2];
    QuizDeck deck;  // the order of the quiz's questions, from the match seed
    // The questions this match asks, in the deck's order, read before it
    // starts; a question the file did not hold is skipped.
    Question questions[kQuizzesPerMatch];
    std::uint8_t questionHeld[kQuizzesPerMatch];
    int quiz;        // the question on show, an index into questions
    int answers[2];  // each player's answer to it, 0 while none
    unsigned sons;   // SoundEvent bits raised by the last step
};

// Saving and restoring a match is a plain copy: no pointer, nothing owned.
static_assert(std::is_trivially_copyable_v<ma>);

// Whether fighter i holds button b this tick (a fighter obeys the controls
// of its type: player 0's or player 1's).
bool controlPressed(const ma* m, int i, Button b);

// Resets a match to its starting values: both fighters at their spawn points
// with 80 health, every item slot free, every control released, clock at 0:00,
// in play, with no question held. nbplay 1 hands player 0 to the computer.
void initMatch(ma* m, int nbplay);
