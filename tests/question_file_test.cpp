// The player's own question file: where it is looked for, when it is refused,
// and what the player is told.

#include "questions/question_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Builds one 48-byte record: question in bytes 0 to 32, answer digit at 33, first answer at 34 to
// 39, a separator at 40, second answer at 41 to 46, line feed at 47. resize pads short fields with
// spaces and cuts long ones, so the offsets hold whatever is passed.
std::string record(std::string question, char digit, std::string rep1, std::string rep2) {
    question.resize(33, ' ');
    rep1.resize(6, ' ');
    rep2.resize(6, ' ');
    return question + digit + rep1 + ' ' + rep2 + '\n';
}

const std::string kGood = record("capitale du japon", '1', "tokyo", "kyoto");
// A question file a player forgot to pass through brevalis-questions.
const std::string kText =
    "Quelle est la capitale du Japon\n- Pekin\n* Tokyo\n\nCapitale du Perou\n* Lima\n- Cuzco\n";

TEST(PlayerQuestionPath, GivenFileFirstThenTheDataDirectory) {
    // An XDG_DATA_HOME that is empty or relative counts as unset and the search falls back to
    // HOME. With HOME unset or empty too, the result is an empty path.
    const struct {
        const char* given;
        const char* xdg;
        const char* home;
        const char* want;
    } cases[] = {
        {"/tmp/mine", "/data", "/home/ana", "/tmp/mine"},
        {nullptr, "/data", "/home/ana", "/data/brevalis/question"},
        {nullptr, nullptr, "/home/ana", "/home/ana/.local/share/brevalis/question"},
        {nullptr, "", "/home/ana", "/home/ana/.local/share/brevalis/question"},
        {nullptr, "relative/dir", "/home/ana", "/home/ana/.local/share/brevalis/question"},
        {nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(playerQuestionPath(c.given, c.xdg, c.home), c.want)
            << (c.xdg ? c.xdg : "(no XDG_DATA_HOME)") << " " << (c.home ? c.home : "(no HOME)");
    }
}

// The environment and the chosen question file belong to the whole process, so the fixture saves
// or resets both around each test and keeps its files in a directory of its own.
class QuestionFiles : public ::testing::Test {
   protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's files.
        dir = fs::temp_directory_path() / "brevalis-tests" /
              (std::to_string(getpid()) + "-question-file");
        fs::remove_all(dir);
        fs::create_directories(dir / "data" / "brevalis");
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* value = getenv(name);
            // The value is copied because setenv below may invalidate the pointer getenv returned.
            // nullopt records a variable that was unset, which differs from one set to an empty
            // string.
            saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        useQuestionFile(kShippedQuestions);
    }
    void TearDown() override {
        const char* names[] = {"XDG_DATA_HOME", "HOME"};
        // Entry k of saved belongs to names[k], so this list must keep the order used in SetUp.
        for (int k = 0; k < 2; ++k) {
            if (saved[k]) {
                setenv(names[k], saved[k]->c_str(), 1);
            } else {
                unsetenv(names[k]);
            }
        }
        useQuestionFile(kShippedQuestions);
        fs::remove_all(dir);
    }
    // Writes bytes unchanged under dir and returns the full path. The temporary stream closes at
    // the end of its statement, so the file is complete on return; parent directories must exist
    // beforehand.
    std::string write(const std::string& rel, const std::string& bytes) {
        const fs::path path = dir / rel;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    // Where the game looks under the XDG_DATA_HOME set by SetUp. The file itself is absent until a
    // test writes it.
    std::string own() const { return (dir / "data" / "brevalis" / "question").string(); }

    fs::path dir;
    std::vector<std::optional<std::string>> saved;
};

TEST_F(QuestionFiles, SaysWhyAFileCannotBePlayed) {
    std::string bad = kGood + kGood;
    // Byte 48 + 33 is the answer digit of the second record, hence the expected "question 2".
    bad[48 + 33] = '3';
    std::string large;
    // 1500 records of 48 bytes make 72000 bytes, enough to go past the first slice that the case
    // names mention.
    for (int k = 0; k < 1500; ++k) {
        large += kGood;
    }
    std::string badLate = large;
    // Record index 1499 is question 1500; offset 3 falls inside its question field.
    badLate[48 * 1499 + 3] = '?';
    // An empty want means the file is playable. The text form fails on question 1 because its
    // first line has 31 characters, so a line feed sits inside the 33-byte question field.
    const struct {
        const char* name;
        std::string path;
        std::string want;
    } cases[] = {
        {"good", write("good", kGood), ""},
        {"47 bytes", write("short", kGood.substr(0, 47)), ""},
        {"more than a slice", write("large", large + kGood.substr(0, 47)), ""},
        {"missing", (dir / "missing").string(), "No such file or directory"},
        {"a directory", dir.string(), "Is a directory"},
        {"46 bytes", write("tiny", kGood.substr(0, 46)),
         "aucune question: le fichier fait 46 octets, une question en demande 47"},
        {"empty", write("empty", ""),
         "aucune question: le fichier fait 0 octets, une question en demande 47"},
        {"bad answer digit", write("bad", bad),
         "question 2: le numero de la bonne reponse n'est ni 1 ni 2 (un texte se met au format "
         "du jeu avec brevalis-questions)"},
        {"bad record past the first slice", write("late", badLate),
         "question 1500: la question contient un caractere que le jeu ne dessine pas (un texte "
         "se met au format du jeu avec brevalis-questions)"},
        {"the text form", write("text", kText),
         "question 1: la question contient un caractere que le jeu ne dessine pas (un texte se "
         "met au format du jeu avec brevalis-questions)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(questionFileProblem(c.path.c_str()), c.want) << c.name;
    }
}

TEST_F(QuestionFiles, PlaysThePlayersFileOrSaysWhyNot) {
    const std::string given = write("given", kGood);
    const std::string broken = write("broken", kText);
    // A bad --questions file does not fall back to the data directory, even when a good file waits
    // there: the shipped questions are used instead.
    const struct {
        const char* name;
        const char* given;     // --questions
        const char* ownBytes;  // the file in the data directory, if any
        bool used;
        std::string want;  // the file the quiz then reads
        std::string said;  // the start of the line on stdout
    } cases[] = {
        {"nothing of the player's", nullptr, nullptr, false, kShippedQuestions, ""},
        {"--questions", given.c_str(), nullptr, true, given, ""},
        {"--questions over the data directory", given.c_str(), "broken", true, given, ""},
        {"the data directory", nullptr, "good", true, own(), ""},
        {"--questions missing", "/nonexistent/questions", "good", false, kShippedQuestions,
         "Questions ignorees, le jeu pose les siennes: /nonexistent/questions: No such file"},
        {"--questions as text", broken.c_str(), nullptr, false, kShippedQuestions,
         "Questions ignorees, le jeu pose les siennes: " + broken + ": question 1: "},
        {"a bad file in the data directory", nullptr, "broken", false, kShippedQuestions,
         "Questions ignorees, le jeu pose les siennes: " + own() + ": question 1: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The choice outlives a call, so each case starts again from the shipped file and an empty
        // data directory; otherwise the previous case could satisfy the checks.
        useQuestionFile(kShippedQuestions);
        fs::remove(own());
        // ownBytes is a key and not the contents: "good" writes a valid record, other values write
        // the text form.
        if (c.ownBytes != nullptr) {
            write("data/brevalis/question", std::string(c.ownBytes) == "good" ? kGood : kText);
        }
        testing::internal::CaptureStdout();
        EXPECT_EQ(chooseQuestionFile(c.given), c.used);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(questionFile(), c.want);
        if (c.said.empty()) {
            EXPECT_EQ(out, "");
        } else {
            // rfind with position 0 matches only at the start, so this is a prefix test. The rest
            // of the message stays free, but it must be one line ending in a line feed.
            EXPECT_EQ(out.rfind(c.said, 0), 0u) << out;
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
            EXPECT_EQ(out.back(), '\n');
        }
    }
}

// Without XDG_DATA_HOME the data directory is under HOME.
TEST_F(QuestionFiles, FindsTheDataDirectoryUnderHome) {
    // SetUp pointed XDG_DATA_HOME at a directory, which would win over HOME. TearDown puts both
    // variables back.
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", dir.c_str(), 1);
    fs::create_directories(dir / ".local" / "share" / "brevalis");
    const std::string path = write(".local/share/brevalis/question", kGood);
    EXPECT_TRUE(chooseQuestionFile(nullptr));
    EXPECT_EQ(questionFile(), path);
}

}  // namespace
