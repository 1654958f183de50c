#pragma once

// A generated stereo drum loop (120 BPM): kick on beats one and three, snare on two and
// four, closed hi-hat on every eighth. Deterministic, so runs can be compared.
#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

namespace drumloop
{
struct StereoSignal
{
    std::vector<double> left, right;
};

inline StereoSignal make (double sampleRate, double seconds)
{
    constexpr double pi = 3.14159265358979323846;
    const auto numFrames = (size_t) (sampleRate * seconds);
    const auto beat = (size_t) (sampleRate * 0.5);
    const auto eighth = beat / 2;

    StereoSignal s { std::vector<double> (numFrames), std::vector<double> (numFrames) };
    std::mt19937 noiseSource (20240611u);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);

    for (size_t i = 0; i < numFrames; ++i)
    {
        const size_t beatIndex = i / beat;
        const double tBeat = (double) (i % beat) / sampleRate;
        const double tEighth = (double) (i % eighth) / sampleRate;
        const double n = noise (noiseSource);

        double kick = 0.0, snare = 0.0;

        if (beatIndex % 2 == 0)
        {
            // Pitch falls from about 150 Hz towards 50 Hz.
            const double phase = 2.0 * pi * (50.0 * tBeat + 100.0 * 0.03 * (1.0 - std::exp (-tBeat / 0.03)));
            kick = 0.85 * std::exp (-tBeat / 0.12) * std::sin (phase);
        }
        else
        {
            snare = 0.6 * std::exp (-tBeat / 0.09) * (0.6 * n + 0.4 * std::sin (2.0 * pi * 190.0 * tBeat));
        }

        const double hat = 0.12 * std::exp (-tEighth / 0.02) * n;

        // Snare a little left, hi-hat a little right.
        s.left[i] = kick + 0.6 * snare + 0.4 * hat;
        s.right[i] = kick + 0.4 * snare + 0.6 * hat;
    }

    return s;
}
} // namespace drumloop
