// Runs the tests with JUCE's message manager set up on this thread, as the program runs.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    // Run as a standalone program without an application object; left unset, JUCE treats the
    // process as a plug-in and the first window on a bare X server fails.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    juce::ScopedJuceInitialiser_GUI juce;

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
