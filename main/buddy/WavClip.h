#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tn::ui
{
/**
    A mono clip as an in-memory WAV file: a 44-byte header (PCM, one channel, 22050 Hz, 16 bits)
    and channel 0 as signed 16-bit samples, limited to ±32767 and truncated towards zero.
*/
juce::MemoryBlock wavBytes (const juce::AudioBuffer<float>& clip);
} // namespace tn::ui
