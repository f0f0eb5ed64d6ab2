// startup-reference: the least a JUCE program built in this tree does to show a window, for
// bench-startup to measure beside the program. A resizable document window of the program's size
// with a native title bar, its content filled with one colour: no text, no images, no settings.
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class Canvas final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xfff5f3ee)); }
};

class ReferenceApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Startup reference"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        // Put on the desktop once it is set up, so that its X window is made once.
        window = std::make_unique<juce::DocumentWindow> ("Startup reference", juce::Colours::white,
                                                         juce::DocumentWindow::allButtons, false);
        window->setUsingNativeTitleBar (true);
        auto canvas = std::make_unique<Canvas>();
        canvas->setSize (1000, 720);
        window->setContentOwned (canvas.release(), true);
        window->setResizable (true, false);
        window->centreWithSize (window->getWidth(), window->getHeight());
        window->addToDesktop();
        window->setVisible (true);
    }

    void shutdown() override { window.reset(); }
    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};
} // namespace

START_JUCE_APPLICATION (ReferenceApplication)
