#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <iterator>
#include <limits>

namespace EdgeSamples
{
    // Fills every channel with a repeating mix of subnormal, signed-zero and normal
    // floats, shifted per channel: the samples that a denormal-flushing conversion
    // would change.
    inline void fillWithSubnormalsZerosAndNormals (juce::AudioBuffer<float>& buffer)
    {
        using Limits = std::numeric_limits<float>;
        const float samples[] = { Limits::denorm_min(), -Limits::denorm_min(), 1.0e-40f, -3.0e-39f,
                                  Limits::min() - Limits::denorm_min(), 0.0f, -0.0f, Limits::min(), 0.25f, -1.0f };

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, samples[(size_t) (i + ch) % std::size (samples)]);
    }
}
