/*
 * Plays the three games by assigning published properties, which notifies their observers.
 * Tic-tac-toe and hangman moves finish within the call, while a basketball shot is a chain of
 * delayed steps. The start time held in shot ties that chain together: a step acts only while shot
 * still holds the time it was scheduled with. The dice supply the words, the mascot's trying
 * order, the wind and the distance.
 */
#include "Games.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>

namespace tsh
{
void Games::onMessageLoop (std::chrono::milliseconds delay, std::function<void()> step)
{
    juce::Timer::callAfterDelay (static_cast<int> (delay.count()), std::move (step));
}

Games::Games (GameDice gameDice, Scheduler scheduler)
    : dice (std::move (gameDice))
    , schedule (std::move (scheduler))
{
    // Picked in the body because dice is declared after word and is only constructed by now.
    word = std::string (words[static_cast<size_t> (dice.below (static_cast<int> (words.size())))]);
}

void Games::mark (int cell)
{
    if (cell < 0 || cell >= static_cast<int> (board->size()) || board.get()[static_cast<size_t> (cell)] != Mark::empty ||
        winner (board))
        return;

    board.modify ([cell] (Board& cells) { cells[static_cast<size_t> (cell)] = Mark::x; });
    // A full board counts as a draw here, so mascotReply below gets at least one free cell.
    if (winner (board))
        return;

    const auto reply = TicTacToe::mascotReply (board, dice.shuffled (TicTacToe::freeCells (board)));
    board.modify ([reply] (Board& cells) { cells[static_cast<size_t> (reply)] = Mark::o; });
}

bool Games::guess (char letter)
{
    if (wrong() >= Hangman::allowedMisses || revealed() || alphabet.find (letter) == std::string_view::npos)
        return false;
    // A repeated letter is no fresh miss and notifies nobody.
    if (guesses->contains (letter))
        return false;

    guesses.modify ([letter] (Guesses& tried) { tried.insert (letter); });
    return word->find (letter) == std::string::npos;
}

void Games::newWord()
{
    std::vector<std::string_view> others;
    for (auto candidate : words)
        if (candidate != word.get())
            others.push_back (candidate);

    word = std::string (others[static_cast<size_t> (dice.below (static_cast<int> (others.size())))]);
    guesses = Guesses{};
}

void Games::shoot()
{
    if (shot->has_value())
        return;

    const auto start = Clock::now();
    shot = start;
    attempts = attempts + 1;
    shotMessage = ShotMessages::dribbling;

    // Decided now, on the aim the mascot throws with.
    const auto throwAim = aim();
    // Captured by value in the last step, so moving the angle or power during the flight cannot
    // change the outcome.
    const auto basket = throwAim.madeBasket();

    during (start, Court::dribbleTime, [this] { shotMessage = ShotMessages::inFlight; });
    if (const auto contact = throwAim.boardContact())
        during (start, Court::dribbleTime + *contact, [this] { shotMessage = ShotMessages::offTheBoard; });
    during (start, throwAim.landingTime() + Court::dribbleTime + Court::pauseAfterLanding,
            [this, basket] { shotEnded (basket); });
}

void Games::during (Clock::time_point start, double seconds, std::function<void()> step)
{
    // Delays count from the start of the dribble, so the release at 0.87 s becomes 870 ms.
    const auto delay = std::chrono::milliseconds (static_cast<std::int64_t> (std::lround (seconds * 1000.0)));
    schedule (delay, lifetime.wrap (
                         [this, start, step = std::move (step)]
                         {
                             if (shot.get() == start) // a serial, not a lifetime: a later shot's steps are its own
                                 step();
                         }));
}

void Games::shotEnded (bool basket)
{
    if (basket)
        scored = scored + 1;
    // Clearing shot lets the next shoot() through; the message comes last, once the new position
    // is set.
    shot = std::nullopt;
    nextPosition();
    shotMessage = basket ? ShotMessages::basket : ShotMessages::miss;
}

void Games::resetCourt()
{
    shot = std::nullopt;
    scored = 0;
    attempts = 0;
    nextPosition();
    shotMessage = ShotMessages::aim;
}

void Games::nextPosition()
{
    std::vector<double> away;
    for (auto candidate : Court::distances())
        if (std::abs (candidate - distance.get()) > Court::minimumMove)
            away.push_back (candidate);

    // The wind must be assigned before the landing point is computed, because aim() reads it.
    wind = dice.within (-Court::strongestWind, Court::strongestWind);

    // Where the current aim comes down in the new wind: the new hoop must be clear of it.
    const auto landing = aim().rimCrossing();
    std::vector<double> missed;
    for (auto candidate : away)
        if (std::abs (candidate - landing) > Court::minimumMiss)
            missed.push_back (candidate);

    // From 4.2 m the candidates are 5.2 to 6.6; an aim landing at 5.9 is within 0.75 m of them
    // all, so missed is empty and 5.2 is taken.
    distance = missed.empty() ? away.front() : missed[static_cast<size_t> (dice.below (static_cast<int> (missed.size())))];
}

double Games::secondsIntoShot() const
{
    if (! shot->has_value())
        return 0.0;
    // Includes the dribble, so the first 0.87 s lie before the release.
    return std::max (0.0, std::chrono::duration<double> (Clock::now() - shot->value()).count());
}

std::vector<Observation> Games::observeChanges (std::function<void()> changed)
{
    // One operation may call this several times: starting a shot assigns shot, attempts and
    // shotMessage, which makes three calls.
    auto any = [changed] (const auto&) { changed(); };
    return {tab.observe (any),   board.observe (any),  word.observe (any),     guesses.observe (any),
            angle.observe (any), power.observe (any),  distance.observe (any), wind.observe (any),
            shot.observe (any),  scored.observe (any), attempts.observe (any), shotMessage.observe (any)};
}
} // namespace tsh
