#pragma once

#include "support/ModelFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace tsh::test
{
/** The accessibility label as assistive technology reads it; needs the view on the desktop. */
inline std::string accessibleLabel (juce::Component& view)
{
    auto* handler = view.getAccessibilityHandler();
    return handler != nullptr ? handler->getTitle().toStdString() : std::string ("<not accessible>");
}

/** Writes a picture of a view into the build tree's snapshot folder; returns the file. */
inline juce::File writeSnapshot (juce::Component& view, const std::string& name)
{
    juce::File folder (TSH_SNAPSHOT_DIR);
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}
} // namespace tsh::test
