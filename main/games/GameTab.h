#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace tsh
{
/** The game the games panel shows; the raw values are also the picker's texts. */
enum class GameTab
{
    ticTacToe,
    hangman,
    basketball
};

namespace GameTabs
{
    /** The games in picker order. */
    inline constexpr std::array<GameTab, 3> allCases{GameTab::ticTacToe, GameTab::hangman, GameTab::basketball};

    constexpr std::string_view rawValue (GameTab tab)
    {
        switch (tab)
        {
            case GameTab::ticTacToe:
                return "Tic-tac-toe";
            case GameTab::hangman:
                return "Hangman";
            case GameTab::basketball:
                return "Basketball";
        }
        return {};
    }

    /** The game with exactly this text; no value for any other. */
    constexpr std::optional<GameTab> fromRawValue (std::string_view text)
    {
        for (auto tab : allCases)
            if (rawValue (tab) == text)
                return tab;
        return std::nullopt;
    }
} // namespace GameTabs
} // namespace tsh
