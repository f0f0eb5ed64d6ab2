/*
 * Puts a game picker above one of three games in a scrolling column and keeps both in step with
 * the Games model. A choice in the picker only writes the model's tab; refresh(), run on each
 * observed change, reads the tab back, shows the matching game, refreshes all three and lays the
 * column out. The panel also listens beyond itself: to the desktop's focus changes, to scroll a
 * focused control into view, and to the window's keys, to pass typed letters to hangman.
 */
#include "GamesPanel.h"
#include "GameLayout.h"
#include "ui/controls/ReadingOrderFocus.h"
#include "ui/mascot/ReservedAreas.h"

namespace tsh
{
namespace
{
    /** Room kept above and below a control scrolled into view. */
    constexpr int scrollMargin = 8;
} // namespace

GamesPanel::GamesPanel (Games& games, std::function<void()> laugh, const Palette& colours, CourtImagesSource images)
    : game (games)
    , picker ("Game", rawValueTexts<GameTab>())
    , ticTacToe (games, colours)
    , hangman (games, colours, std::move (laugh))
    , basketball (games, colours, std::move (images))
{
    setInterceptsMouseClicks (false, true);
    picker.onChange = [this] (const std::string& name)
    {
        if (auto tab = fromRawValue<GameTab> (name))
            game.tab = *tab;
    };

    // The column takes the clicks between its controls, so that the wheel scrolls it and a click on
    // an empty spot takes the keyboard focus away, as anywhere else in the window.
    for (auto* child : std::initializer_list<juce::Component*>{&picker, &ticTacToe, &hangman, &basketball})
        column.addChildComponent (child);
    picker.setVisible (true);
    // The mascot keeps clear of the column's controls, not of the space around them.
    for (auto* reserved : std::initializer_list<juce::Component*>{&picker, &ticTacToe, &hangman, &basketball})
        reserveForHubControls (*reserved);

    // The false leaves the column's ownership with this panel, so the viewport does not delete it.
    scroller.setViewedComponent (&column, false);
    scroller.setScrollBarsShown (true, false);
    scroller.setWantsKeyboardFocus (false);
    addAndMakeVisible (scroller);

    observations = game.observeChanges ([this] { refresh(); });
    juce::Desktop::getInstance().addFocusChangeListener (this);
    refresh();
}

GamesPanel::~GamesPanel()
{
    // The desktop holds only a pointer to this listener, so it must be taken out before the panel
    // goes.
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void GamesPanel::setPalette (const Palette& palette)
{
    ticTacToe.setPalette (palette);
    hangman.setPalette (palette);
    basketball.setPalette (palette);
    repaint();
}

void GamesPanel::refresh()
{
    juce::Component* focusedGame = nullptr;
    // Noted before the visibility changes, because hiding a game takes the focus from the controls
    // inside it.
    for (auto* view : std::initializer_list<juce::Component*>{&ticTacToe, &hangman, &basketball})
        if (view->hasKeyboardFocus (true))
            focusedGame = view;
    picker.setSelected (std::string (rawValue (game.tab.get())));
    ticTacToe.setVisible (game.tab.get() == GameTab::ticTacToe);
    hangman.setVisible (game.tab.get() == GameTab::hangman);
    basketball.setVisible (game.tab.get() == GameTab::basketball);
    ticTacToe.refresh();
    hangman.refresh();
    basketball.refresh();
    // The games' preferred sizes may have changed with their contents while the panel's own bounds
    // have not, so the layout is run by hand.
    resized();
    // The focus leaves a game that hides for the first control of the one shown instead of the window.
    if (auto& shown = shownGame(); focusedGame != nullptr && focusedGame != &shown && shown.isShowing())
        focusFirstControlIn (shown);
}

juce::Component& GamesPanel::shownGame()
{
    switch (game.tab.get())
    {
        case GameTab::ticTacToe:
            return ticTacToe;
        case GameTab::hangman:
            return hangman;
        case GameTab::basketball:
            break;
    }
    return basketball;
}

int GamesPanel::shownGameWidth()
{
    switch (game.tab.get())
    {
        case GameTab::ticTacToe:
            return ticTacToe.preferredWidth();
        case GameTab::hangman:
            return hangman.preferredWidth();
        case GameTab::basketball:
            break;
    }
    return basketball.preferredWidth();
}

// Only basketball adapts to the offered height, through its court; the other two report their
// height without regard to it.
int GamesPanel::shownGameHeight (int offered)
{
    switch (game.tab.get())
    {
        case GameTab::ticTacToe:
            return ticTacToe.preferredHeight();
        case GameTab::hangman:
            return hangman.preferredHeight();
        case GameTab::basketball:
            break;
    }
    return basketball.preferredHeight (offered);
}

void GamesPanel::resized()
{
    scroller.setBounds (getLocalBounds());

    using GameLayout::controlHeight, GameLayout::gap;
    const auto available = getHeight();
    // At 500 high the game is offered 500 - 24 - 15 = 461. If it answers 355, needed is 394 and
    // the block is centred in a column of 500. At 300 high the same answer makes the column 394
    // high, and it scrolls.
    const auto needed = controlHeight + gap + shownGameHeight (available - controlHeight - gap);
    // Too short: the column scrolls, beside a scroll bar.
    const auto width = needed > available ? getWidth() - scroller.getScrollBarThickness() : getWidth();
    column.setSize (width, std::max (needed, available));

    auto area = column.getLocalBounds().withSizeKeepingCentre (width, needed);
    picker.setBounds (area.removeFromTop (controlHeight)
                          .withSizeKeepingCentre (picker.preferredWidth (std::min (pickerWidth, width)), controlHeight));
    area.removeFromTop (gap);
    shownGame().setBounds (area.withSizeKeepingCentre (std::min (width, shownGameWidth()), area.getHeight()));
}

void GamesPanel::globalFocusChanged (juce::Component* focused)
{
    if (focused == nullptr || ! column.isParentOf (focused))
        return;
    // The focused control may be nested deeper, so its bounds are converted to the column's
    // coordinates, which the view area uses too. With the view showing 0 to 300, a control from
    // 320 to 344 moves it to 344 + 8 - 300 = 52.
    const auto target = column.getLocalArea (focused, focused->getLocalBounds());
    const auto view = scroller.getViewArea();
    if (target.getY() < view.getY())
        scroller.setViewPosition (0, target.getY() - scrollMargin);
    else if (target.getBottom() > view.getBottom())
        scroller.setViewPosition (0, target.getBottom() + scrollMargin - view.getHeight());
}

void GamesPanel::parentHierarchyChanged()
{
    // Letters are typed to the window, wherever the focus is, while hangman shows.
    windowKeys.follow (*this);
}

bool GamesPanel::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Returning false leaves the key to others, so letters reach hangman only while it is on
    // screen and no modal component blocks the panel.
    if (! hangman.isShowing() || isCurrentlyBlockedByAnotherModalComponent())
        return false;
    const auto modifiers = key.getModifiers();
    if (modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    const auto character =
        key.getTextCharacter() != 0 ? key.getTextCharacter() : static_cast<juce::juce_wchar> (key.getKeyCode());
    const auto typed = juce::CharacterFunctions::toUpperCase (character);
    // Lower case has been raised by now, so e passes as E, while digits and accented letters are
    // turned away; the cast to char below relies on this range.
    if (typed < 'A' || typed > 'Z')
        return false;
    hangman.tryLetter (static_cast<char> (typed));
    return true;
}
} // namespace tsh
