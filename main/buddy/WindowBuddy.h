#pragma once

#include "ImageLevels.h"
#include "mascot/LearnerPreferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace tn::ui
{
/**
    Kiko: decides every tick where the mascot stands and what it does. It wanders along the free
    parts of its parent (the host's stage), keeps clear of every other visible child (the
    obstacles), looks towards the pointer, reacts to pokes, plays phrases, jumps, dances while a
    tune plays, comes close to the screen and laughs, and runs the Catch game. Its settings are
    read afresh from the learner's record on every tick.

    Main thread only. The clock and the random generator are given, so a test can drive it tick
    by tick.
*/
class WindowBuddy : public juce::Component
{
public:
    using Clock = std::function<double()>; // milliseconds

    static constexpr int figureWidth = 36, figureHeight = 48;
    static constexpr int lastApproachFrame = 94;

    // The sound cues asked of the host.
    static constexpr int risingChirp = 1, fallingChirp = 2, wobblingChirp = 3;
    static constexpr int firstPhraseCue = 4, firstCaughtCue = 12, closeUpLaughCue = 20;

    explicit WindowBuddy (const LearnerPreferences& = learner(), juce::Random = {},
                          Clock = &juce::Time::getMillisecondCounterHiRes);
    ~WindowBuddy() override;

    /** One tick: `mouse` is the pointer in the parent's coordinates, `level` the music level, `tempo` in beats per minute. */
    void step (juce::Component& parent, juce::Point<int> mouse, float level, double tempo);

    /** Whether the mascot may stand at the rectangle: inside the parent and clear of its other children. */
    bool fits (const juce::Component& parent, juce::Rectangle<int>) const;

    /** Moves to a random free spot away from the pointer, else to the fallback spot, else hides. */
    void relocate (const juce::Component& parent, juce::Point<int> mouse);

    void mouseDown (const juce::MouseEvent&) override;

    /** Kiko as the state stands: dancing, in a close-up, or standing (walking, looking, a face, an instrument, a text). */
    void paint (juce::Graphics&) override;
    /** The dance: the picture cut into six pieces that swing about their joints and hop to the beat. */
    void paintDance (juce::Graphics&);
    /** The close-up around the spot the mascot stood at: it grows towards the viewer with a perspective body, and laughs. */
    void paintApproach (juce::Graphics&, juce::Rectangle<int> home);

    /** A word Kiko says ("Got me!", "ha!") in its bubble: the words' colour, the bubble's fill and where it is drawn. */
    struct SpeechBubble
    {
        juce::String text;
        juce::Colour ink, fill;
        juce::Rectangle<int> area; // in the mascot's coordinates
    };
    /** The bubble the mascot shows as its state stands now, if any. */
    std::optional<SpeechBubble> speechBubble() const;

    /** Reads the pictures from this folder instead of the program's assets, forgetting those already loaded. */
    void setAssetFolder (juce::File);

    /** What the drawing reads, all at once: for pictures of every pose in tests and benchmarks. */
    struct Pose
    {
        int tick = 0;
        bool walking = false;
        juce::Point<float> gaze;
        int expression = 0; // shown while expressionShowing
        bool expressionShowing = false;
        bool performing = false, caught = false;
        double sinceCue = 0; // milliseconds since the sound pose began
        int instrument = 7;
        bool dancing = false;
        int danceMove = 0;
        double beats = 0;
        float groove = 0;
        int approachFrame = -1; // a close-up frame draws around `home`, over the whole of the mascot's bounds
        juce::Rectangle<int> home;
        double sinceApproachStep = 0; // milliseconds since the last close-up tick
    };
    void showPose (const Pose&);

    // Installed by the host.
    std::function<void (int)> cue;
    std::function<bool()> voiceIdle;

    bool closeUpRunning() const { return approachFrame >= 0; }
    /** The host's clock stopped: a close-up stands still, and is not repainted, until the next step. */
    void pauseDisplayRefresh() { vblank.reset(); }
    /** Whether the close-up is repainted at the display's rate now. */
    bool refreshesWithDisplay() const { return vblank != nullptr; }
    int closeUpFrame() const { return approachFrame; }
    juce::Rectangle<int> homeSpot() const { return home; }

    // The Catch game's state, written by the host.
    bool catchMode = false, performing = false, caught = false;
    int dodges = 0, nextDodgeTick = 0;

    /** Ends the Catch game as the host does; the next dodge waits ten ticks. */
    void endCatch();
    /** Starts or stops the Catch game, with the click interception and cursor that go with it. */
    void setCatch (bool on);

    int currentTick() const { return tick; }
    bool isDancing() const { return dancing; }
    bool isWalking() const { return walking; }
    bool isParked() const { return parked; }
    int currentExpression() const { return expression; }
    int currentInstrument() const { return instrument; }
    int currentDanceMove() const { return danceMove; }
    juce::Point<float> currentGaze() const { return gaze; }

private:
    struct Conditions
    {
        bool inside = false, moved = false;
    };

    const LearnerPreferences& settings() const { return preferences; }
    bool approachAllowed (float level) const;
    bool voiceFree() const { return ! voiceIdle || voiceIdle(); }
    void request (int code);
    juce::Rectangle<int> sizedFromSetting (juce::Rectangle<int> around) const;

    bool stepCloseUp (juce::Component& parent, float level);
    bool startCloseUp (juce::Component& parent, const Conditions&, float level);
    void refreshWithDisplay();
    void followPointer (juce::Point<int> mouse, bool inside);
    bool dance (float level, double tempo);
    bool dodge (const juce::Component& parent, juce::Point<int> mouse);
    bool holdPose();
    bool playPhrase();
    bool jump (const juce::Component& parent, juce::Point<int> mouse);
    bool poke (const juce::Component& parent, juce::Point<int> mouse);
    void decideWander();
    void walk (const juce::Component& parent);
    void pickDanceMove();

    bool placeAtFallback (const juce::Component& parent, juce::Point<int> mouse, int w, int h);
    void showAt (juce::Rectangle<int>);

    struct Words
    {
        juce::String text;
        float height;
        juce::Rectangle<float> area; // in figure units
    };
    std::optional<Words> wordsSaid (bool laughing) const;

    bool loadPortrait();
    void paintStanding (juce::Graphics&);
    void paintFace (juce::Graphics&, float bounce, double sinceCue);
    void paintCloseUpEyes (juce::Graphics&, juce::Rectangle<float> figure, float headHeight, float pull) const;

    const LearnerPreferences& preferences;
    Clock now;

    // Fields in the order the mascot's state is described; images come with its drawing.
    juce::Image closeUpImage, headImage;
    double lastApproachStep = 0;
    std::unique_ptr<juce::VBlankAttachment> vblank;
    juce::Rectangle<int> home;
    juce::Point<int> lastMouse;
    juce::Image symmetricBody, headCrop;
    juce::Point<float> gaze;
    int approachFrame = -1;
    int nextApproachTick = 125;
    int danceMove = 0;
    double beats = 0;
    double lastStepTime = 0;
    float groove = 0;
    bool dancing = false;
    bool parked = false;
    int nextCueTick = 180;
    int nextRelocateTick = 140;
    double cueStart = 0;
    int instrument = 7;
    juce::Random random;
    juce::Image portrait;
    int tick = 0;
    int nextPokeTick = 0;
    int nextWanderTick = 1;
    int walkUntil = 0;
    int burstUntil = 0;
    int direction = +1;
    int expression = 0;
    int expressionUntil = 0;
    bool walking = false;
    bool pointerNear = false;

    juce::File assets;
    ImageLevels headLevels; // the close-up head and its halvings, as it grows from the size at rest
};
} // namespace tn::ui
