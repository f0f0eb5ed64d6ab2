#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>

namespace tsh
{
/** The letters tried in one hangman round. */
using Guesses = std::set<char>;

namespace Hangman
{
    /** The music words a round is played with. */
    inline constexpr std::array<std::string_view, 20> words{
        "RHYTHM",  "MELODY",  "OCTAVE", "KEYBOARD", "CHORUS",   "CYMBAL",    "ECHO",  "DRUMMER",   "TREMOLO", "HARMONY",
        "TRUMPET", "CADENCE", "PHASER", "REVERB",   "ENVELOPE", "RESONANCE", "FADER", "CRESCENDO", "CHORD",   "OVERDUB"};

    /** The letters that may be guessed, in the keyboard's order. */
    inline constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    /** A round is lost at this many misses. */
    inline constexpr int allowedMisses = 6;

    /** How a letter not yet found is shown: U+FF3F, a full-width low line. */
    inline constexpr std::string_view hiddenLetter = "\xef\xbc\xbf";

    /** The guessed letters that do not occur in the word. */
    int wrong (std::string_view word, const Guesses&);

    /** True when every letter of the word was guessed (so also for an empty word). */
    bool revealed (std::string_view word, const Guesses&);

    bool lost (std::string_view word, const Guesses&);

    /** The word's letters separated by spaces, the ones not found hidden until the round is lost. */
    std::string shownWord (std::string_view word, const Guesses&);

    /** The line under the word. */
    std::string status (std::string_view word, const Guesses&);
} // namespace Hangman
} // namespace tsh
