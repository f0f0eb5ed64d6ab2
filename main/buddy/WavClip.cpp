/*
 * Writes the header field by field into a memory stream, then the samples; JUCE's writeInt and
 * writeShort are little-endian, as WAV requires.
 */
#include "WavClip.h"

#include <cmath>

namespace tn::ui
{
namespace
{
    void writeText (juce::MemoryOutputStream& out, const char* text)
    {
        out.write (text, 4);
    }
} // namespace

juce::MemoryBlock wavBytes (const juce::AudioBuffer<float>& clip)
{
    const auto n = clip.getNumSamples();
    juce::MemoryOutputStream out (static_cast<size_t> (44 + 2 * n));
    writeText (out, "RIFF");
    // The file's size less the eight bytes of the tag and this field: 100 samples make 244 bytes
    // in all and give 236 here.
    out.writeInt (36 + 2 * n);
    writeText (out, "WAVE");
    writeText (out, "fmt ");
    out.writeInt (16);
    out.writeShort (1);   // PCM
    out.writeShort (1);   // one channel
    out.writeInt (22050); // samples per second
    out.writeInt (44100); // bytes per second
    out.writeShort (2);   // bytes per frame
    out.writeShort (16);  // bits per sample
    writeText (out, "data");
    out.writeInt (2 * n);

    const auto* samples = clip.getNumChannels() > 0 ? clip.getReadPointer (0) : nullptr;
    for (int i = 0; i < n; ++i)
    {
        // 0.5 scales to 16383.5 and is stored as 16383; -0.5 becomes -16383.
        const auto scaled = juce::jlimit (-32767.0, 32767.0, static_cast<double> (samples[i]) * 32767.0);
        out.writeShort (static_cast<short> (std::trunc (scaled)));
    }
    return out.getMemoryBlock();
}
} // namespace tn::ui
