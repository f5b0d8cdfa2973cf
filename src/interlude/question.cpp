#include "interlude/question.h"

#include <climits>
#include <cstdio>

namespace {

constexpr long kRecordSize = 48;
// A draw reads up to the second answer of the fourth record; its end byte is
// never needed, so four text lines without a final line end are enough.
constexpr long kFileNeeded = 3 * kRecordSize + 47;

bool readField(std::FILE* pf, char* field, std::size_t size) {
    const bool whole = std::fread(field, 1, size, pf) == size;
    field[size] = '\0';
    return whole;
}

void settle(pa* player, bool right, int penalty, int floorFrom, int floorTo) {
    if (right) {
        player->pv = 80;
        player->score += 40;
    } else if (player->pv >= floorFrom && player->pv <= floorTo) {
        player->pv = 1;
    } else {
        player->pv -= penalty;
    }
}

}  // namespace

bool readQuestion(const char* path, int index, Question* q) {
    if (index < 0 || index >= kQuestionCount) {
        return false;
    }
    std::FILE* pf = std::fopen(path, "rb");
    if (pf == nullptr) {
        return false;
    }
    Question read{};
    char digit = 0;
    const bool ok = std::fseek(pf, 0, SEEK_END) == 0 && std::ftell(pf) >= kFileNeeded &&
                    std::fseek(pf, kRecordSize * index, SEEK_SET) == 0 &&
                    readField(pf, read.str, 33) && std::fread(&digit, 1, 1, pf) == 1 &&
                    readField(pf, read.rep1, 6) && std::fseek(pf, 1, SEEK_CUR) == 0 &&
                    readField(pf, read.rep2, 6);
    std::fclose(pf);
    if (!ok) {
        return false;
    }
    read.goodrep = digit >= '0' && digit <= '9' ? digit - '0' : 0;
    *q = read;
    return true;
}

void takeAnswer(const SDL_Event* event, int repPlay[2], int* joueurclavHBGD) {
    if (repPlay[1] == 0 && (event->type == SDL_KEYDOWN || event->type == SDL_KEYUP)) {
        // The match never saw this key's press: the answer stands in for it.
        if (event->key.keysym.sym == SDLK_q) {
            repPlay[1] = 1;
            joueurclavHBGD[kAttack1] = 0;
        } else if (event->key.keysym.sym == SDLK_w) {
            repPlay[1] = 2;
            joueurclavHBGD[kAttack2] = 0;
        }
    }
    if (repPlay[0] != 0) {
        return;
    }
    int button = -1;
    if (event->type == SDL_JOYBUTTONDOWN || event->type == SDL_JOYBUTTONUP) {
        button = event->jbutton.button;
    } else if (event->type == SDL_MOUSEBUTTONDOWN || event->type == SDL_MOUSEBUTTONUP) {
        button = event->button.button;
    }
    if (button == 1) {
        repPlay[0] = 1;
    } else if (button == 3) {
        repPlay[0] = 2;
    }
}

void applyQuizResults(pa* playeur, const int repPlay[2], int goodrep) {
    // The two fighters pay differently for a wrong answer, floors included;
    // that is how the quiz has always scored them.
    settle(&playeur[0], repPlay[0] == goodrep, 40, 2, 39);
    settle(&playeur[1], repPlay[1] == goodrep, 20, INT_MIN, 19);
}
