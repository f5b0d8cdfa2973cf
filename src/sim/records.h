#pragma once
// The state of one match: the two fighters, the obstacles, the item slots, the
// two control sets and the match clock. It all lives in one fixed-size record
// owned by game(), so a match allocates nothing once it has started.

#include <SDL.h>

#include "input/devices.h"
#include "sim/deck.h"

// A fighter. dir is its 64 x 128 cell on the screen, sour the cell in the
// player sheet: x = 320 * index + 64 * posSrc, y = facing row (0 down,
// 128 left, 256 right, 384 up).
struct pa {
    SDL_Rect dir;
    SDL_Rect sour;
    int pv;     // health; the fighter dies when it leaves 1..100
    int vig;    // energy 0..40, one more each tick
    int score;  // points, never negative
    int bonus;  // 1 while holding the bonus token
    int orix;   // spawn point
    int oriy;
    int tmpA1;   // strike cooldown in ticks
    int tmpA2;   // throw cooldown in ticks
    int type;    // 0 obeys the gamepad set, 1 the keyboard set
    int posMov;  // consecutive ticks with a direction held
    int posSrc;  // frame: 0-3 walk cycle (1 standing), 4 strike pose
};

// An obstacle on the arena grid.
struct ob {
    SDL_Rect dir;
    SDL_Rect sour;
    int type;  // type code from the level file
};

// A projectile or the bonus token.
struct it {
    SDL_Rect dir;
    SDL_Rect sour;
    int type;   // -1 free, 0 vertical projectile, 1 horizontal projectile, 2 bonus token
    int direc;  // 0 towards growing coordinates, 1 towards shrinking ones
    int user;   // thrower, never hit by its own projectile; -1 for the token
};

constexpr int kObjetMax = 66;
constexpr int kMatchMinutes = 5;
constexpr int kItemMax = 20;

// Control flags, in this order in both sets; 1 released, 0 pressed.
enum Control { kUp = 0, kDown = 1, kLeft = 2, kRight = 3, kAttack1 = 4, kAttack2 = 5 };

// Arena geometry.
constexpr int kGridX = 48;  // cell n sits at (48 + 64 * (n % 11), 120 + 64 * (n / 11))
constexpr int kGridY = 120;
constexpr int kGridColumns = 11;
constexpr int kCell = 64;
constexpr int kTokenShownX[2] = {216, 519};  // where each player's held token is shown
constexpr int kTokenShownY = 20;

// What a tick made heard: the rules raise these bits in ma::sons at the
// moment of the event; the match loop plays them once the tick is over and
// clears them, so the rules never touch the audio device.
enum SoundEvent : unsigned {
    kSoundStrike = 1u << 0,  // a strike swung
    kSoundHit = 1u << 1,     // a strike landed
    kSoundThrow = 1u << 2,   // a bolt thrown
    kSoundImpact = 1u << 3,  // a bolt hit a fighter
    kSoundToken = 1u << 4,   // the token picked up
    kSoundDeath = 1u << 5,   // a fighter died
};

// Everything one match needs, in game()'s own storage.
struct ma {
    pa playeurS[2];
    ob objetS[kObjetMax];
    int objNbr;
    it itemS[kItemMax];
    // The slots as the item pass left them, before the player pass threw or
    // moved anything: what this tick's frame shows.
    it shownItems[kItemMax];
    int joueurclavHBGD[6];  // keyboard set, player 1
    int joueurmanHBGD[6];   // gamepad set, player 0 (or the computer)
    int testcol[4];         // blocked directions: 0 down, 1 up, 2 left, 3 right
    int timeS[2];           // match clock: [0] seconds, [1] minutes
    int ordrD[2];           // draw order of the players, back to front
    SDL_Rect dstrectfont;
    int nbplayeur;
    int ia;         // 1 when the computer plays player 0
    int cmdType;    // the record the computer plays
    int iaMove;     // the computer's last action code
    int cooldown1;  // the computer's own strike and throw cooldowns
    int cooldown2;
    bool done;  // set to end the match
    int booltmp;
    Layout layout;        // how the devices are shared out between the players
    DeviceState devices;  // what the players' devices hold, as the event step saw it
    QuizDeck deck;        // the quiz's questions for this match, from the match seed
    unsigned sons;        // SoundEvent bits raised since the loop last played them
};

// Whether control c of fighter i's own set (keyboard for player 1, gamepad
// for player 0) is pressed.
bool controlPressed(const ma* m, int i, Control c);

// Resets a match to its starting values: both fighters at their spawn points
// with 80 health, every item slot free, every control released, clock at 0:00.
// nbplay 1 hands player 0 to the computer. The layout starts as the classic
// one (solo for one player) with nothing held; the match sets its own.
void initMatch(ma* m, int nbplay);
