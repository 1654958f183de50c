#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <limits>

// Parameter writes that notify the host only for a real change. JUCE 7's
// AudioParameterFloat assignment notifies on any bit difference; hosts and the
// editor must not hear about values that round to the same thing (state restore,
// the HPF/LPF swap, knob moves), so the comparison here is approximate.
namespace ParameterAssignment
{
    inline bool approximatelyEqual (float a, float b) noexcept
    {
        if (! (std::isfinite (a) && std::isfinite (b)))
            return a == b;

        const auto diff = std::abs (a - b);
        return diff <= std::numeric_limits<float>::min()
            || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

    // Snaps to the parameter's range and notifies the host, unless the new value is
    // approximately the current one.
    inline void assign (juce::AudioParameterFloat& parameter, float newValue)
    {
        if (! approximatelyEqual (parameter.get(), newValue))
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (newValue));
    }

    // Notifies the host only when the on/off state changes.
    inline void assign (juce::AudioParameterBool& parameter, bool newState)
    {
        if (parameter.get() != newState)
            parameter.setValueNotifyingHost (newState ? 1.0f : 0.0f);
    }
}
