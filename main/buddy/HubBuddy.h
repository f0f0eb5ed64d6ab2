#pragma once

/**
    The only way the view layer reaches the mascot component: six functions with plain linkage
    that pass flags as integers (non-zero is true). A view is the host made by `makeHubBuddy`, a
    `juce::Component*` passed as `void*`; the caller owns it. Every function but `makeHubBuddy`
    does nothing until the host has been in a window (and `buddyHit` then answers 0). Main thread.
*/
extern "C"
{
    /** A new host view, 160 × 60, owned by the caller. */
    void* makeHubBuddy();

    /** Applies the mascot's settings; activity 0–2, volume and size in percent. */
    void configureHubBuddy (void* view, int enabled, int instruments, int singing, int activity, int volume, int size,
                            int reduceMotion, int closeUp);

    /** 1 toggles the Catch game, 3 laughs, any other action plays a tune and dances. */
    void playHubBuddy (void* view, int action);

    /** The reserved rectangles as x, y, width, height quadruples in the host's coordinates. */
    void setBuddyObstacles (void* view, const double* rectangles, int count);

    /** Whether the point (top-left origin) is on the visible mascot; 0 lets a click fall through. */
    int buddyHit (void* view, double x, double y);

    /** Fits the stage to the host and shows a hidden mascot at its first spot when there is room. */
    void resizeHubBuddy (void* view);
}
