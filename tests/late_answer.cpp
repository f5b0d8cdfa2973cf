/*
 * Blocks each look-up on its own number until enough answers are given; one mutex guards both
 * counts.
 */
#include "late_answer.h"

#include <arpa/inet.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

std::mutex lock;
std::condition_variable given;
int asked = 0;    // look-ups started
int answers = 0;  // look-ups the test let answer

}  // namespace

bool answerLate(const char* name, std::uint32_t* host) {
    std::unique_lock<std::mutex> held(lock);
    const int mine = ++asked;
    // Look-up 2 waits until answers is 2; an answer given before its look-up lets it pass at once.
    given.wait(held, [mine] { return answers >= mine; });
    *host = htonl(INADDR_LOOPBACK);
    return std::strcmp(name, kLateName) == 0;
}

void answerGiven() {
    {
        const std::lock_guard<std::mutex> held(lock);
        ++answers;
    }
    given.notify_all();
}
