#pragma once

namespace tsh
{
/**
    How the mascot's settings reach its host view: the view, and the mascot component's plain
    bridge functions that take it. The view layer makes one for every host view it shows and hands
    the settings model a weak reference, so the model never depends on the component.
*/
struct BuddyStageLink
{
    using Configure = void (*) (void* view, int enabled, int instruments, int singing, int activity, int volume, int size,
                                int reduceMotion, int closeUp);
    using Play = void (*) (void* view, int action);
    using Resize = void (*) (void* view);

    void* view = nullptr;
    Configure configure = nullptr;
    Play play = nullptr;
    Resize resize = nullptr;
};
} // namespace tsh
