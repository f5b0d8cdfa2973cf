// The cost of taking the quiz's next question: the deck's draw and the read of
// its record, next to the floor of the read alone (one pread of 47 bytes at a
// fixed place) and a plain modulo draw. Also the start-up check of a player's
// question file, per record.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "questions/question.h"
#include "questions/question_file.h"
#include "sim/deck.h"

namespace {

// A question file of `count` records under /tmp, written once per size.
const char* bank(long count) {
    static std::string path;
    path = "/tmp/brevalis-bench-question-" + std::to_string(count);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    for (long k = 0; k < count; ++k) {
        std::fputs("une question du banc de mesure   1oui    non   \n", f);  // 48 bytes
    }
    std::fclose(f);
    if (!questionFileProblem(path.c_str()).empty()) {
        std::abort();  // the measure needs a file the game accepts
    }
    return path.c_str();
}

void DeckCard(benchmark::State& state) {
    const long count = state.range(0);
    QuizDeck deck = dealDeck(0x0123456789abcdefu, count);
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawCard(&deck));
    }
}
BENCHMARK(DeckCard)->Arg(236)->Arg(1 << 20)->Arg((1 << 20) + 1);

void ModuloDraw(benchmark::State& state) {
    const long count = state.range(0);
    std::uint64_t x = 0x0123456789abcdefu;
    for (auto _ : state) {
        x = x * 6364136223846793005u + 1442695040888963407u;
        benchmark::DoNotOptimize(static_cast<long>((x >> 33) % static_cast<std::uint64_t>(count)));
    }
}
BENCHMARK(ModuloDraw)->Arg(236);

void DrawAndReadQuestion(benchmark::State& state) {
    const char* path = bank(state.range(0));
    QuizDeck deck = dealDeck(0x0123456789abcdefu, questionCount(path));
    Question q{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(readQuestion(path, drawCard(&deck), &q));
    }
}
BENCHMARK(DrawAndReadQuestion)->Arg(236)->Arg(100000);

// The floor: open, one pread of a record, close.
void ReadFloor(benchmark::State& state) {
    const char* path = bank(state.range(0));
    char record[47];
    for (auto _ : state) {
        const int fd = open(path, O_RDONLY);
        benchmark::DoNotOptimize(pread(fd, record, sizeof record, 48 * 17));
        close(fd);
    }
}
BENCHMARK(ReadFloor)->Arg(236);

void CheckPlayersFile(benchmark::State& state) {
    const char* path = bank(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(questionFileProblem(path));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CheckPlayersFile)->Arg(236)->Arg(100000);

}  // namespace
