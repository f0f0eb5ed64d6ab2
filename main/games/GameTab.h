#pragma once

#include "platform/text/RawValues.h"

namespace tsh
{
/** The game the games panel shows; the raw values are also the picker's texts. */
enum class GameTab
{
    ticTacToe,
    hangman,
    basketball
};

/** The games in picker order. */
constexpr RawValueTable<GameTab, 3> rawValueTable (GameTab)
{
    return {{
        {GameTab::ticTacToe, "Tic-tac-toe"},
        {GameTab::hangman, "Hangman"},
        {GameTab::basketball, "Basketball"},
    }};
}
} // namespace tsh
