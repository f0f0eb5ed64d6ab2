/*
 * Reads what the X server shows and compares pictures pixel by pixel. screenPixels() turns an area
 * of a view into screen coordinates, fetches it over an Xlib connection of its own and converts
 * each raw pixel through channel() with the colour masks the server reports. differingPixels()
 * counts the pixels that near() rejects. No state is kept between calls.
 */
#include "ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>

namespace tsh::test
{
namespace
{
    // Moves the mask and the pixel down to bit 0, then stretches the value to 0..255. With mask
    // 0xff0000, pixel 0x804020 gives 0x80, so 128; with a five-bit mask the full value 31 gives 31
    // * 255 / 31 = 255.
    int channel (unsigned long pixel, unsigned long mask)
    {
        // A mask without a set bit would keep the loop below running for ever.
        if (mask == 0)
            return 0;
        int shift = 0;
        while ((mask & 1) == 0)
        {
            mask >>= 1;
            ++shift;
        }
        return static_cast<int> (((pixel >> shift) & mask) * 255 / mask);
    }
} // namespace

juce::Image screenPixels (const juce::Component& view, juce::Rectangle<int> local)
{
    const auto area = view.localAreaToGlobal (local);
    juce::Image pixels (juce::Image::RGB, std::max (1, area.getWidth()), std::max (1, area.getHeight()), true);

    const std::unique_ptr<Display, int (*) (Display*)> display (XOpenDisplay (nullptr), XCloseDisplay);
    // Without a display or an image the caller gets a black picture of the size asked for, not an
    // invalid one.
    if (display == nullptr)
        return pixels;
    const auto destroy = [] (XImage* i) { XDestroyImage (i); }; // a macro of Xlib's
    const std::unique_ptr<XImage, decltype (destroy)> image (
        XGetImage (display.get(), DefaultRootWindow (display.get()), area.getX(), area.getY(),
                   static_cast<unsigned> (pixels.getWidth()), static_cast<unsigned> (pixels.getHeight()), AllPlanes, ZPixmap),
        destroy);
    if (image == nullptr)
        return pixels;

    for (int y = 0; y < pixels.getHeight(); ++y)
        for (int x = 0; x < pixels.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (image.get(), x, y);
            pixels.setPixelAt (x, y,
                               juce::Colour (static_cast<juce::uint8> (channel (pixel, image->red_mask)),
                                             static_cast<juce::uint8> (channel (pixel, image->green_mask)),
                                             static_cast<juce::uint8> (channel (pixel, image->blue_mask))));
        }
    return pixels;
}

bool near (juce::Colour a, juce::Colour b, int tolerance)
{
    // The channels are promoted to int before the subtraction, so a negative difference does not
    // wrap; alpha is not compared.
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

int differingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    int found = 0;
    // Only the part both pictures cover is compared; rows or columns that one of them has beyond
    // it are not counted.
    const auto width = std::min (a.getWidth(), b.getWidth()), height = std::min (a.getHeight(), b.getHeight());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (! near (a.getPixelAt (x, y), b.getPixelAt (x, y), tolerance))
                ++found;
    return found;
}
} // namespace tsh::test
