#pragma once
// A pupil's nickname in a class tournament. A name is typed anywhere (a
// browser, the desktop game's command line), so it is folded to what the
// game's font draws: accents and case folded as the quiz's texts are (Inès
// to ines, ÉLODIE to elodie: the font draws every letter as its capital),
// blanks trimmed and runs of them made one space. What remains must be 2 to
// 12 letters, digits and spaces, not taken in the tournament (compared
// without spaces: "le o" is "leo") and free of the short list of words a
// class does not put on its projector (blockedWords(), compared the same
// way and with digits read as the letters they stand in for: "c0n" is
// "con").

#include <cstddef>
#include <string_view>

constexpr int kNameMin = 2;
constexpr int kNameMax = 12;

enum class NameRefusal : int {
    kNone = 0,
    kTooShort,    // under kNameMin characters once folded (empty included)
    kTooLong,     // over kNameMax
    kUndrawable,  // a character the game cannot draw, or text that is not UTF-8
    kNotAllowed,  // a character the font draws but a name does not take: ' - . and the like
    kTaken,       // another player's name, spaces and case aside
    kBlocked,     // a word of the list
    kCount,
};

struct NameWords {
    const char* logged;  // the server's log and the teacher's report
    const char* line;    // what the pupil reads
};

// Every refusal's words; kNone's line is empty. A code outside the table
// gets a row that still says something.
const NameWords& nameRefusalWords(NameRefusal why);

// A name as the tournament keeps it: folded, at most kNameMax characters.
struct Nickname {
    char text[kNameMax + 1];  // what the game and the page show, terminated
    char key[kNameMax + 1];   // text without its spaces: what "taken" compares
};

// Folds `typed` into *out and checks it against the names already taken
// (`taken`, `takenCount`). kNone when the name may be used; otherwise *out
// holds what could be folded, for the line to quote.
NameRefusal checkName(std::string_view typed, const Nickname* taken, int takenCount, Nickname* out);

// The list, for the teacher's page and the tests: lower case, no accents.
struct WordList {
    const char* const* words;
    std::size_t count;
};
WordList blockedWords();
