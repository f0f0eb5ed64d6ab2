#pragma once

#include "LibraryActions.h"
#include "../library/LibraryState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsh
{
/** The main window's content: reads the library model and calls only the actions it is given. */
class LibraryScreen final : public juce::Component
{
public:
    LibraryScreen (LibraryState&, LibraryActions);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    LibraryState& model;
    LibraryActions actions;
    juce::TextButton refreshButton { "Refresh" };
    std::vector<Observation> observations;
};
} // namespace tsh
