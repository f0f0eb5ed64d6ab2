/*
 * Works out a hangman round purely from the word and the set of tried letters, so misses, outcome
 * and display cannot drift apart.
 */
#include "Hangman.h"

#include <algorithm>

namespace tsh::Hangman
{
int wrong (std::string_view word, const Guesses& guesses)
{
    return static_cast<int> (
        std::ranges::count_if (guesses, [word] (char letter) { return word.find (letter) == std::string_view::npos; }));
}

bool revealed (std::string_view word, const Guesses& guesses)
{
    return std::ranges::all_of (word, [&guesses] (char letter) { return guesses.contains (letter); });
}

bool lost (std::string_view word, const Guesses& guesses)
{
    return wrong (word, guesses) >= allowedMisses;
}

// Each letter adds one piece, with a space before all but the first: ECHO with E and O tried shows
// E, two hidden letters, then O.
std::string shownWord (std::string_view word, const Guesses& guesses)
{
    const auto uncover = lost (word, guesses);
    std::string shown;
    for (auto letter : word)
    {
        if (! shown.empty())
            shown += ' ';
        if (uncover || guesses.contains (letter))
            shown += letter;
        else
            shown += hiddenLetter;
    }
    return shown;
}

std::string status (std::string_view word, const Guesses& guesses)
{
    // Tested before the loss, so a fully guessed word counts as found whatever the misses.
    if (revealed (word, guesses))
        return "You found the word!";
    if (lost (word, guesses))
        return "The word was " + std::string (word);
    return "Music words \xc2\xb7 " + std::to_string (allowedMisses - wrong (word, guesses)) + " misses left";
}
} // namespace tsh::Hangman
