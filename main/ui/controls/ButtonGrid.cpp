/*
 * Lays a fixed number of buttons out row by row and moves the keyboard focus among them with the
 * arrow keys. The constructor creates the buttons; show() only rewrites their texts, colours and
 * enabled state by index. The grid listens to the keys of each button, so keyPressed() looks up
 * the focused one and asks neighbour() where to go. When show() disables the focused button,
 * passFocusOn() finds the focus another place.
 */
#include "ButtonGrid.h"
#include "ReadingOrderFocus.h"
#include "ui/look/HubTheme.h"

namespace tsh
{
namespace
{
    /** A grid button: the look's background and focus ring, its label in the grid's font. */
    class GridButton final : public juce::TextButton
    {
    public:
        explicit GridButton (juce::Font labelFont)
            : font (std::move (labelFont))
        {
            focusByTabOnly (*this);
        }

        /** The label's colour even while disabled: a taken cell's mark stays readable. */
        std::optional<juce::Colour> steadyColour;

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override
        {
            getLookAndFeel().drawButtonBackground (g, *this, findColour (buttonColourId), highlighted, down);
            auto colour = findColour (textColourOffId);
            // The fixed colour is tested first, so it wins over the greyed text of a disabled
            // button.
            if (steadyColour)
                colour = *steadyColour;
            else if (! isEnabled())
                colour = currentPalette().disabledText;
            g.setColour (colour);
            g.setFont (font);
            g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
        }

    private:
        juce::Font font;
    };
} // namespace

ButtonGrid::ButtonGrid (size_t count, Shape gridShape, juce::Font font)
    : shape (gridShape)
{
    // Clicks between the buttons belong to the panel behind, never to a button.
    setInterceptsMouseClicks (false, true);
    for (size_t i = 0; i < count; ++i)
    {
        auto button = std::make_unique<GridButton> (font);
        // The index is captured by value, since the loop variable is gone by the time of a click.
        button->onClick = [this, i]
        {
            if (onPress)
                onPress (i);
        };
        button->addKeyListener (this);
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }
}

ButtonGrid::~ButtonGrid()
{
    for (auto& button : buttons)
        button->removeKeyListener (this);
}

void ButtonGrid::show (const std::vector<Cell>& cells)
{
    // Read before the loop, because disabling a button can take its focus away and the place would
    // be lost.
    const auto focused = focusedIndex();
    // Surplus cells are ignored, and buttons without a cell keep what they showed.
    for (size_t i = 0; i < buttons.size() && i < cells.size(); ++i)
    {
        // The cast holds because the constructor puts nothing but GridButton objects in the list.
        auto& button = static_cast<GridButton&> (*buttons[i]);
        const auto& cell = cells[i];
        button.setButtonText (cell.label);
        button.setTitle (cell.title);
        button.steadyColour = cell.labelColour;
        // Without a label colour the override is removed, or the colour of an earlier call would
        // stay.
        if (cell.labelColour)
            button.setColour (juce::TextButton::textColourOffId, *cell.labelColour);
        else
            button.removeColour (juce::TextButton::textColourOffId);
        button.setEnabled (cell.enabled);
        button.repaint();
    }
    if (focused && ! buttons[*focused]->isEnabled())
        passFocusOn (*focused);
}

void ButtonGrid::passFocusOn (size_t from)
{
    // Starts behind the given button and wraps round, leaving out the button itself: with 5
    // buttons, from 3 it tries 4, 0, 1, 2.
    for (size_t step = 1; step < buttons.size(); ++step)
    {
        auto& next = *buttons[(from + step) % buttons.size()];
        if (next.isEnabled())
        {
            next.grabKeyboardFocus();
            return;
        }
    }
    // Reached when no other button is enabled. A target that is not on screen cannot take the
    // focus, so it is left alone.
    if (afterLast)
        if (auto* target = afterLast(); target != nullptr && target->isShowing())
            target->grabKeyboardFocus();
}

std::optional<size_t> ButtonGrid::focusedIndex() const
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->hasKeyboardFocus (false))
            return i;
    return std::nullopt;
}

// Steps in one direction past disabled buttons until it meets an enabled one or leaves the grid.
// With 4 columns and 10 buttons, down from 5 tries 9, then 13, which is past the end. One of the
// two steps must not be zero, or the loop would stay in place.
std::optional<size_t> ButtonGrid::neighbour (size_t from, int columnStep, int rowStep) const
{
    const auto count = static_cast<int> (buttons.size());
    auto column = static_cast<int> (from) % shape.columns, row = static_cast<int> (from) / shape.columns;
    while (true)
    {
        column += columnStep;
        row += rowStep;
        const auto index = row * shape.columns + column;
        // The column needs its own test: with 4 columns, right of index 3 would be index 4, the
        // first button of the next row.
        if (column < 0 || column >= shape.columns || row < 0 || index >= count)
            return std::nullopt;
        if (buttons[static_cast<size_t> (index)]->isEnabled())
            return static_cast<size_t> (index);
    }
}

bool ButtonGrid::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto from = focusedIndex();
    // False lets the key travel on to other handlers, as it does for keys other than the arrows.
    if (! from)
        return false;

    std::optional<size_t> to;
    if (key.isKeyCode (juce::KeyPress::leftKey))
        to = neighbour (*from, -1, 0);
    else if (key.isKeyCode (juce::KeyPress::rightKey))
        to = neighbour (*from, 1, 0);
    else if (key.isKeyCode (juce::KeyPress::upKey))
        to = neighbour (*from, 0, -1);
    else if (key.isKeyCode (juce::KeyPress::downKey))
        to = neighbour (*from, 0, 1);
    else
        return false;

    // At an edge the arrow does nothing, rather than scroll what holds the grid.
    if (to)
        buttons[*to]->grabKeyboardFocus();
    return true;
}

int ButtonGrid::preferredWidth() const
{
    // Gaps lie only between columns: 3 columns of 40 with gaps of 8 make 136.
    return shape.columns * shape.columnWidth + (shape.columns - 1) * shape.columnGap;
}

int ButtonGrid::preferredHeight() const
{
    // Rounds up, so a part-filled row counts: 10 buttons in 4 columns give 13 / 4 = 3 rows. An
    // empty grid gives 0 rows and, through the max, no negative gap.
    const auto rows = (static_cast<int> (buttons.size()) + shape.columns - 1) / shape.columns;
    return rows * shape.buttonHeight + std::max (0, rows - 1) * shape.rowGap;
}

void ButtonGrid::resized()
{
    // The columns are centred in the grid's width.
    const auto left = (getWidth() - preferredWidth()) / 2;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const auto column = static_cast<int> (i) % shape.columns, row = static_cast<int> (i) / shape.columns;
        const juce::Rectangle<int> slot (left + column * (shape.columnWidth + shape.columnGap),
                                         row * (shape.buttonHeight + shape.rowGap), shape.columnWidth, shape.buttonHeight);
        // A button narrower than its column sits in the middle of it: 40 in 60 leaves 10 on each
        // side.
        buttons[i]->setBounds (slot.withSizeKeepingCentre (shape.buttonWidth, shape.buttonHeight));
    }
}
} // namespace tsh
