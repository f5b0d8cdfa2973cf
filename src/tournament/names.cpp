/*
 * Decides whether a typed nickname may be used, and words the refusal when it may not. checkName
 * folds the text once, has keep store the result for the caller, then runs its tests in order and
 * returns the first that fails. The list test reads the folded text whole and word by word, while
 * the test against taken names compares keys without spaces. Nothing is remembered between calls,
 * so the caller supplies the names already taken.
 */
#include "tournament/names.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "questions/question_text.h"

namespace {

constexpr NameWords kNameWords[] = {
    {"ok", ""},
    {"name too short", "Le pseudo doit avoir au moins 2 lettres ou chiffres"},
    {"name too long", "Le pseudo doit avoir 12 lettres, chiffres ou espaces au plus"},
    {"character not drawn",
     "Le pseudo a un caractere que le jeu n'affiche pas: ni symbole, ni emoji"},
    {"character not allowed", "Le pseudo ne prend que des lettres, des chiffres et des espaces"},
    {"name taken", "Ce pseudo est deja pris dans le tournoi: choisissez-en un autre"},
    {"name on the list", "Ce pseudo n'est pas accepte: choisissez-en un autre"},
};
// Rows are looked up by the enum's value, so they must stand in its order. This catches a missing
// row, not two swapped ones.
static_assert(std::size(kNameWords) == static_cast<std::size_t>(NameRefusal::kCount));
constexpr NameWords kOtherName = {"?", "Le pseudo est refuse"};

// Kept short and plain: whole words only, in French and English, lower case
// without accents, as a folded name reads. A name is refused when it, or
// one of its words, reads as one of these.
constexpr const char* kBlocked[] = {
    // French
    "merde",
    "putain",
    "pute",
    "salope",
    "salaud",
    "connard",
    "connasse",
    "con",
    "conne",
    "encule",
    "enculer",
    "batard",
    "bite",
    "couille",
    "couilles",
    "nique",
    "niquer",
    "ntm",
    "pd",
    "pede",
    "tapette",
    "chienne",
    "bouffon",
    "abruti",
    "debile",
    "gogol",
    "negre",
    // English
    "fuck",
    "fucker",
    "fuck you",
    "shit",
    "bitch",
    "cunt",
    "dick",
    "cock",
    "pussy",
    "ass",
    "asshole",
    "bastard",
    "slut",
    "whore",
    "wanker",
    "twat",
    "retard",
    "nigger",
    "fag",
    "faggot",
    "idiot",
    "loser",
    "stupid",
    // Either
    "nazi",
    "hitler",
    "sex",
    "sexe",
    "porn",
    "porno",
};

bool isLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// What a digit stands in for when a name spells a word with it.
char asLetter(char c) {
    // Only the name's characters pass through here, not the list's. The digits 2, 6 and 9 stay
    // digits, so they match no letter.
    switch (c) {
        case '0':
            return 'o';
        case '1':
            return 'i';
        case '3':
            return 'e';
        case '4':
            return 'a';
        case '5':
            return 's';
        case '7':
            return 't';
        case '8':
            return 'b';
        default:
            return c;
    }
}

// `text` without spaces and with digits read as letters equals `word`
// without spaces.
bool readsAs(std::string_view text, std::string_view word) {
    std::size_t w = 0;
    for (const char c : text) {
        if (c == ' ') {
            continue;
        }
        while (w < word.size() && word[w] == ' ') {
            ++w;
        }
        // The length test comes first because word[w] must not be read past the end. For "c 0n"
        // against "con", the space is skipped, 0 reads as o, and w ends at 3.
        if (w == word.size() || asLetter(c) != word[w]) {
            return false;
        }
        ++w;
    }
    while (w < word.size() && word[w] == ' ') {
        ++w;
    }
    // Text that runs out early is no match: "co" against "con" leaves w at 2.
    return w == word.size();
}

// The whole-text test catches a word split by spaces, the word loop one that stands among others.
// A listed word inside a longer one passes.
bool onTheList(std::string_view text) {
    for (const char* word : kBlocked) {
        if (readsAs(text, word)) {
            return true;
        }
        // Each word of the name on its own.
        for (std::size_t from = 0; from < text.size();) {
            std::size_t to = text.find(' ', from);
            // Without this, npos + 1 would wrap to 0 and the loop would start over forever.
            to = to == std::string_view::npos ? text.size() : to;
            if (to > from && readsAs(text.substr(from, to - from), word)) {
                return true;
            }
            from = to + 1;
        }
    }
    return false;
}

void keep(const std::string& folded, Nickname* out) {
    *out = Nickname{};
    // The cut leaves the last byte of text and key at zero, so both stay terminated even for an
    // overlong name.
    const std::size_t n = std::min(folded.size(), static_cast<std::size_t>(kNameMax));
    std::memcpy(out->text, folded.data(), n);
    int k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (folded[i] != ' ') {
            out->key[k++] = folded[i];
        }
    }
}

}  // namespace

const NameWords& nameRefusalWords(NameRefusal why) {
    // A negative code becomes a huge unsigned value, so one comparison covers both ends of the
    // table.
    const auto code = static_cast<std::size_t>(why);
    return code < std::size(kNameWords) ? kNameWords[code] : kOtherName;
}

NameRefusal checkName(std::string_view typed, const Nickname* taken, int takenCount,
                      Nickname* out) {
    std::vector<std::string> refused;
    bool notUtf8 = false;
    const std::string folded = foldText(typed, &refused, &notUtf8);
    // Stored before any test, so a refusal still leaves something to quote; the tests below also
    // need the key.
    keep(folded, out);
    if (notUtf8 || !refused.empty()) {
        return NameRefusal::kUndrawable;
    }
    for (const char c : folded) {
        if (c != ' ' && !isLetterOrDigit(c)) {
            return NameRefusal::kNotAllowed;
        }
    }
    // Measured on the folded string, since out->text is already cut to kNameMax.
    if (folded.size() > static_cast<std::size_t>(kNameMax)) {
        return NameRefusal::kTooLong;
    }
    // Spaces do not count towards the minimum: "a b" has a key of 2 and passes, "a" does not.
    if (std::strlen(out->key) < static_cast<std::size_t>(kNameMin)) {
        return NameRefusal::kTooShort;
    }
    if (onTheList(folded)) {
        return NameRefusal::kBlocked;
    }
    for (int k = 0; k < takenCount; ++k) {
        if (std::strcmp(taken[k].key, out->key) == 0) {
            return NameRefusal::kTaken;
        }
    }
    return NameRefusal::kNone;
}

WordList blockedWords() {
    // Points into the constant table, so the caller has nothing to free.
    return WordList{kBlocked, std::size(kBlocked)};
}
