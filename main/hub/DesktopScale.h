#pragma once

#include "platform/desktop/DisplayScale.h"

namespace tsh
{
/**
    What the desktop says about the scale, from every source: the environment, XSETTINGS as JUCE
    reads it, the root window's Xft.dpi resource and GNOME's scaling factor. Opens the display.
*/
ScaleSources readDesktopScaleSources();

/**
    Renders every window at the scale the desktop asks for (JUCE's global scale on top of the one
    it finds itself), lowered where a window whose content has the given minimum would not fit the
    primary screen's work area. When no source says a scale, JUCE's own (from the screen's DPI)
    stands. Before any window is made; returns the scale windows are rendered at.
*/
double applyDesktopScale (const ScaleSources&, int contentMinimumWidth, int contentMinimumHeight);
} // namespace tsh
