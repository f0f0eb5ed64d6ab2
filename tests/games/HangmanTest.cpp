// Hangman: guesses, misses, the shown word and the status line.
#include "games/Games.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace tsh
{
namespace
{
    // Plays rounds on a Games object and checks its state together with the text that Hangman
    // builds from the word and the guesses. Letters go in through guess(), which returns true just
    // for a new miss; wrong() and revealed() then tell how the round stands. A round ends at the
    // sixth miss or once the word is found, and newWord() starts the next. The dice get fixed
    // seeds, so the draws repeat from run to run.
    const std::string blank = "\xef\xbc\xbf";

    struct Round : testing::Test
    {
        Games games{GameDice (3)};

        // Sets the word directly instead of drawing one, and empties the guesses so that one
        // fixture can play many rounds. The letters pass through guess(), so its rules apply to
        // them too.
        void play (const std::string& word, std::string_view letters = {})
        {
            games.word = word;
            games.guesses = Guesses{};
            for (auto letter : letters)
                games.guess (letter);
        }
    };

    TEST_F (Round, StatesOfARound)
    {
        struct Case
        {
            const char* word;
            const char* letters;
            int wrong;
            bool revealed;
            std::string shown;
            std::string status;
        };
        // A lost word is shown in full yet does not count as revealed: ABDFGI makes six misses on
        // ECHO. ABDFGECHO stops at five and still wins. An empty word is found before any guess.
        const std::vector<Case> cases{
            {"ECHO", "", 0, false, blank + " " + blank + " " + blank + " " + blank, "Music words \xc2\xb7 6 misses left"},
            {"ECHO", "EZ", 1, false, "E " + blank + " " + blank + " " + blank, "Music words \xc2\xb7 5 misses left"},
            {"ECHO", "ABDFGI", 6, false, "E C H O", "The word was ECHO"},
            {"ECHO", "ABDFGECHO", 5, true, "E C H O", "You found the word!"},
            {"FADER", "AE", 0, false, blank + " A " + blank + " E " + blank, "Music words \xc2\xb7 6 misses left"},
            {"", "", 0, true, "", "You found the word!"},
        };
        for (const auto& c : cases)
        {
            play (c.word, c.letters);
            SCOPED_TRACE (std::string (c.word) + " after " + c.letters);
            EXPECT_EQ (games.wrong(), c.wrong);
            EXPECT_EQ (games.revealed(), c.revealed);
            EXPECT_EQ (Hangman::shownWord (games.word.get(), games.guesses), c.shown);
            EXPECT_EQ (Hangman::status (games.word.get(), games.guesses), c.status);
        }
    }

    TEST_F (Round, AGuessIsAFreshMissOnlyOnce)
    {
        play ("ECHO");
        EXPECT_TRUE (games.guess ('Z'));
        EXPECT_FALSE (games.guess ('Z')) << "tried before";
        EXPECT_EQ (games.wrong(), 1) << "not a second miss";
        EXPECT_FALSE (games.guess ('E')) << "a hit";
        EXPECT_FALSE (games.guess ('E'));
        for (auto outside : {'e', '1', ' ', '\0'})
            EXPECT_FALSE (games.guess (outside)) << static_cast<int> (outside);
        EXPECT_EQ (games.guesses.get(), (Guesses{'E', 'Z'})) << "letters outside the alphabet are never kept";
    }

    TEST_F (Round, AfterTheSixthMissNothingCounts)
    {
        play ("ECHO", "ABDFG");
        EXPECT_TRUE (games.guess ('I'));
        EXPECT_EQ (games.wrong(), 6);
        // The alphabet holds tried misses, untried ones and hits such as E, so the size staying at
        // 6 shows that a lost round stores nothing more.
        for (auto letter : Games::alphabet)
            EXPECT_FALSE (games.guess (letter)) << letter;
        EXPECT_EQ (games.guesses->size(), 6u);
        EXPECT_EQ (Hangman::shownWord (games.word.get(), games.guesses), "E C H O") << "the lost word is uncovered";
        EXPECT_EQ (Hangman::status (games.word.get(), games.guesses), "The word was ECHO");
    }

    TEST_F (Round, FindingEchoInAnyOrderKeepsTheMissesMade)
    {
        // Has to start in sorted order, since next_permutation reports false on wrapping round;
        // from CEHO the loop covers all 24 orders.
        std::string order = "CEHO";
        do
        {
            play ("ECHO", "XY");
            for (auto letter : order)
                EXPECT_FALSE (games.guess (letter)) << order;
            EXPECT_TRUE (games.revealed()) << order;
            EXPECT_EQ (games.wrong(), 2) << order;
            EXPECT_EQ (Hangman::status (games.word.get(), games.guesses), "You found the word!");
            // Z is untried and not in ECHO, so in an open round it would be a third miss.
            EXPECT_FALSE (games.guess ('Z')) << "the round is over";
            EXPECT_EQ (games.wrong(), 2);
        } while (std::ranges::next_permutation (order).found);
    }

    TEST_F (Round, ANewWordIsAlwaysAnotherAndClearsTheGuesses)
    {
        std::set<std::string> seen;
        for (int i = 0; i < 400; ++i)
        {
            // A copy, so newWord() cannot change the value it is compared with.
            const auto before = games.word.get();
            // Hit or miss, E is stored, which gives newWord() something to clear.
            games.guess ('E');
            games.newWord();
            EXPECT_NE (games.word.get(), before);
            EXPECT_TRUE (games.guesses->empty());
            EXPECT_NE (std::ranges::find (Games::words, games.word.get()), Games::words.end());
            seen.insert (games.word.get());
        }
        EXPECT_EQ (seen.size(), Games::words.size()) << "every word comes up";
    }

    TEST (Hangman, TheFirstWordIsAnyOfTheTwenty)
    {
        std::set<std::string> first;
        for (std::uint64_t seed = 0; seed < 400; ++seed)
        {
            Games games{GameDice (seed)};
            EXPECT_TRUE (games.guesses->empty());
            first.insert (games.word.get());
        }
        // The count is written out here, so a change in the number of words has to be made in this
        // test too.
        EXPECT_EQ (first.size(), 20u);
    }
} // namespace
} // namespace tsh
