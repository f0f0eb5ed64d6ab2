/*
 * Checks a drawn picture against a stored PNG and reports the result as a gtest assertion.
 * matchesReference is the entry: it either rewrites the reference, or reads it back, has
 * comparePictures count the pixels that differ, and on a mismatch saves pictures to look at. Both
 * pictures are brought to premultiplied ARGB before their pixels are read, so a file without an
 * alpha channel compares with one that has it.
 */
#include "PictureCheck.h"

#include <cstdlib>

namespace tn::ui::test
{
namespace
{
    juce::File referenceFolder()
    {
        return juce::File (TSH_PROJECT_SOURCE_DIR).getChildFile ("tests/buddy/reference");
    }
    juce::File snapshotFolder()
    {
        return juce::File (TSH_SNAPSHOT_DIR).getChildFile ("mascot");
    }

    juce::Image argb (const juce::Image& image)
    {
        return image.convertedToFormat (juce::Image::ARGB);
    }

    // The largest difference in a single channel, not the sum: channels 255, 10, 10, 10 against
    // 255, 30, 12, 10 give 20, which is over the tolerance of 16. The 8-bit values are promoted to
    // int before subtracting, so a negative difference doesn't wrap.
    int step (juce::PixelARGB a, juce::PixelARGB b)
    {
        return std::max ({std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                          std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue())});
    }

    /** The pixels that are off in red over a faint copy of the expected picture. */
    juce::Image differencePicture (const juce::Image& actual, const juce::Image& expected)
    {
        // The loops take their size from the expected picture, so the caller makes this picture
        // only when both sizes agree.
        juce::Image picture (juce::Image::ARGB, expected.getWidth(), expected.getHeight(), true);
        juce::Graphics g (picture);
        g.fillAll (juce::Colours::white);
        g.setOpacity (0.25f);
        g.drawImageAt (expected, 0, 0);
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                if (step (actual.getPixelAt (x, y).getPixelARGB(), expected.getPixelAt (x, y).getPixelARGB()) >
                    PictureDifference::tolerance)
                    picture.setPixelAt (x, y, juce::Colours::red);
        return picture;
    }
} // namespace

PictureDifference comparePictures (const juce::Image& actualPicture, const juce::Image& expectedPicture)
{
    PictureDifference difference;
    difference.sameSize =
        actualPicture.isValid() && expectedPicture.isValid() && actualPicture.getBounds() == expectedPicture.getBounds();
    // Without equal sizes no pixel is read, and the counts stay 0; matches() is still false
    // because it requires sameSize.
    if (! difference.sameSize)
        return difference;

    // The casts below read four bytes per pixel, which holds only for ARGB; an RGB image stores
    // three.
    const auto actual = argb (actualPicture), expected = argb (expectedPicture);
    const juce::Image::BitmapData a (actual, juce::Image::BitmapData::readOnly), e (expected, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto off = step (*reinterpret_cast<const juce::PixelARGB*> (a.getPixelPointer (x, y)),
                                   *reinterpret_cast<const juce::PixelARGB*> (e.getPixelPointer (x, y)));
            // Steps within the tolerance count here too, so this can be above 0 while pixelsOff is
            // 0.
            difference.largestStep = std::max (difference.largestStep, off);
            if (off > PictureDifference::tolerance)
                ++difference.pixelsOff;
        }
    return difference;
}

testing::AssertionResult matchesReference (const juce::Image& picture, const juce::String& name)
{
    const auto reference = referenceFolder().getChildFile (name + ".png");
    // Only the variable's presence counts, so a value of 0 also rewrites the reference, and the
    // check passes without comparing.
    if (std::getenv ("TSH_UPDATE_MASCOT_REFERENCES") != nullptr)
    {
        if (! writePng (picture, reference))
            return testing::AssertionFailure() << "could not write " << reference.getFullPathName();
        return testing::AssertionSuccess();
    }

    const auto expected = readPng (reference);
    if (! expected.isValid())
        return testing::AssertionFailure() << "no reference " << reference.getFullPathName()
                                           << " (TSH_UPDATE_MASCOT_REFERENCES=1 writes it)";
    const auto difference = comparePictures (picture, expected);
    if (difference.matches())
        return testing::AssertionSuccess();

    writePng (picture, snapshotFolder().getChildFile (name + "-actual.png"));
    if (difference.sameSize)
        writePng (differencePicture (argb (picture), argb (expected)), snapshotFolder().getChildFile (name + "-difference.png"));
    return testing::AssertionFailure() << name << ": " << (difference.sameSize ? "" : "a different size, ")
                                       << difference.pixelsOff << " pixels off (largest step " << difference.largestStep
                                       << "); see " << snapshotFolder().getFullPathName();
}

juce::Image readPng (const juce::File& file)
{
    // A missing or undecodable file gives an invalid image, which matchesReference reports as no
    // reference.
    return juce::ImageFileFormat::loadFrom (file);
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // A FileOutputStream on an existing file appends, so the old PNG has to go first or its bytes
    // would stay in front of the new ones.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out) && out.getStatus().wasOk();
}
} // namespace tn::ui::test
