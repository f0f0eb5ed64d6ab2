#pragma once

#include "GameDice.h"
#include "GameTab.h"
#include "Hangman.h"
#include "ShotPhysics.h"
#include "TicTacToe.h"
#include "platform/threads/MessageThread.h"
#include "platform/threads/Published.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tsh
{
/** The basketball commentary (UTF-8; the apostrophe and the ellipsis are one character each). */
namespace ShotMessages
{
    inline constexpr const char* aim = "Aim Kiko\xe2\x80\x99s shot.";
    inline constexpr const char* dribbling = "Kiko drops the ball\xe2\x80\xa6";
    inline constexpr const char* inFlight = "Shot in flight";
    inline constexpr const char* offTheBoard = "Off the backboard!";
    inline constexpr const char* basket = "Basket! New position.";
    inline constexpr const char* miss = "Miss. New position.";
} // namespace ShotMessages

/**
    The mini-games the mascot plays in the window's Games tab: tic-tac-toe against the mascot,
    hangman with music words, and a basketball shot with wind. Nothing is kept across launches.

    Lives on the message thread only. The published properties notify their observers on every
    assignment; the panel writes the choices the user makes on screen (tab, board for a new game,
    angle and power), everything else changes through the operations below.
*/
class Games
{
public:
    using Clock = std::chrono::steady_clock;

    /** Runs a step of a shot after a delay, on the message thread. */
    using Scheduler = std::function<void (std::chrono::milliseconds, std::function<void()>)>;

    /** The program's scheduler: JUCE's timers on the message loop. */
    static void onMessageLoop (std::chrono::milliseconds, std::function<void()>);

    explicit Games (GameDice = GameDice::fromSystem(), Scheduler = &onMessageLoop);

    Games (const Games&) = delete;
    Games& operator= (const Games&) = delete;

    static constexpr auto tabs = allCases<GameTab>();
    static constexpr const auto& lines = TicTacToe::lines;
    static constexpr const auto& words = Hangman::words;
    static constexpr const auto& alphabet = Hangman::alphabet;

    static std::optional<Winner> winner (const Board& cells) { return TicTacToe::winner (cells); }

    // Tic-tac-toe.

    /**
        The player puts an X on the cell and the mascot answers at once. Ignored for a cell outside
        0…8, a taken cell, or a finished game.
    */
    void mark (int cell);

    // Hangman.

    int wrong() const { return Hangman::wrong (word.get(), guesses.get()); }
    bool revealed() const { return Hangman::revealed (word.get(), guesses.get()); }

    /**
        The player tries a letter of the alphabet. True exactly for a fresh miss: a letter newly
        tried that the word does not hold. Does nothing once the round is found or lost.
    */
    bool guess (char letter);

    /** A new round with another word than the current one. */
    void newWord();

    // Basketball.

    /** The current angle, power, wind and distance. */
    ShotAim aim() const { return {angle.get(), power.get(), wind.get(), distance.get()}; }

    /**
        Starts a shot: the mascot dribbles, throws, and the outcome is told when the ball lands.
        Does nothing while a shot runs. The steps run later on the message loop; a reset, a newer
        shot or the end of this object makes a late step do nothing.
    */
    void shoot();

    /** Ends a running shot silently, zeroes the score and moves the mascot. */
    void resetCourt();

    /** A new wind, and a new distance that the current aim would miss. */
    void nextPosition();

    CourtPoint point (double t) const { return aim().point (t); }
    std::optional<double> descendingTime (double height) const { return aim().descendingTime (height); }
    std::optional<double> boardContact() const { return aim().boardContact(); }
    bool madeBasket() const { return aim().madeBasket(); }

    /** Seconds since the running shot started; 0 when none runs, never negative. */
    double secondsIntoShot() const;

    /** Calls the function after any published property was assigned. */
    [[nodiscard]] std::vector<Observation> observeChanges (std::function<void()>);

    Published<GameTab> tab{GameTab::ticTacToe};

    Published<Board> board{TicTacToe::emptyBoard};

    Published<std::string> word;
    Published<Guesses> guesses;

    Published<double> angle{56.0};   // degrees
    Published<double> power{78.0};   // tenths of a metre per second
    Published<double> distance{5.6}; // metres from the release point to the rim's centre
    Published<double> wind{0.0};     // m/s², positive toward the hoop
    /** When the running shot started; no value while none runs. */
    Published<std::optional<Clock::time_point>> shot;
    Published<int> scored{0};
    Published<int> attempts{0};
    Published<std::string> shotMessage{ShotMessages::aim};

private:
    /** Runs the step the given seconds into the shot that started at that moment, if it is still the current one. */
    void during (Clock::time_point start, double seconds, std::function<void()> step);
    void shotEnded (bool basket);

    GameDice dice;
    Scheduler schedule;
    LifetimeGuard lifetime;
};
} // namespace tsh
