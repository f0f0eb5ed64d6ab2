#pragma once

#include "TextField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tsh
{
struct Palette;

/** The round "×" that empties the search field; shown only while there is something to clear. */
class ClearSearchButton final : public juce::Button
{
public:
    explicit ClearSearchButton (const Palette&);
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    const Palette& palette;
};

/** A search field with its clear button inside its frame. */
class SearchField final : public juce::Component
{
public:
    SearchField (const juce::String& placeholder, const Palette&);
    /** The palette it was given changed: the placeholder takes its colour. */
    void paletteChanged();

    TextField& editor() { return field; }
    juce::Button& clearButton() { return clear; }

    /** Called with the new text whenever the user changes it, also by clearing it. */
    std::function<void (const juce::String&)> onChange;

    /** Shows a text without calling onChange. */
    void show (const juce::String&);

    void resized() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void focusOfChildComponentChanged (FocusChangeType) override { repaint(); }

private:
    void textChanged();

    const Palette& palette;
    TextField field;
    ClearSearchButton clear;
};
} // namespace tsh
