#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tsh
{
/**
    Buttons in rows of fixed columns, as the tic-tac-toe board and the hangman keyboard lay them
    out. The arrow keys move the keyboard focus to the next enabled button that way; when the
    focused button is disabled by its own press, the focus moves on to the next enabled one, or
    to the control named by `afterLast` when none is left, so that keyboard play goes on.
*/
class ButtonGrid final : public juce::Component, private juce::KeyListener
{
public:
    struct Shape
    {
        int columns;
        int columnWidth; // each column; a button is centred in its column
        int columnGap;   // between columns
        int buttonWidth, buttonHeight;
        int rowGap;
    };

    /** What one button shows and whether it may be pressed. */
    struct Cell
    {
        juce::String label;
        juce::String title; // the accessibility label; the label when empty
        bool enabled = true;
        std::optional<juce::Colour> labelColour; // the look's text colour when none
    };

    ButtonGrid (size_t count, Shape, juce::Font);
    ~ButtonGrid() override;

    std::function<void (size_t index)> onPress;
    /** Where the keyboard focus goes when no button of the grid can hold it. */
    std::function<juce::Component*()> afterLast;

    void show (const std::vector<Cell>&);

    size_t size() const { return buttons.size(); }
    juce::TextButton& button (size_t index) { return *buttons[index]; }

    int preferredWidth() const;
    int preferredHeight() const;

    void resized() override;

private:
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    std::optional<size_t> focusedIndex() const;
    /** The next enabled button from the index in a direction (rows and columns), if any. */
    std::optional<size_t> neighbour (size_t from, int columnStep, int rowStep) const;
    void passFocusOn (size_t from);

    Shape shape;
    std::vector<std::unique_ptr<juce::TextButton>> buttons;
};
} // namespace tsh
