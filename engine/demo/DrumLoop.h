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

// Streams the loop frame by frame, for callers that fill blocks as they go.
class Generator
{
public:
    explicit Generator (double sampleRateToUse)
        : sampleRate (sampleRateToUse),
          beat ((size_t) (sampleRateToUse * 0.5)),
          eighth (beat / 2)
    {
    }

    void nextFrame (double& left, double& right)
    {
        constexpr double pi = 3.14159265358979323846;

        const size_t beatIndex = position / beat;
        const double tBeat = (double) (position % beat) / sampleRate;
        const double tEighth = (double) (position % eighth) / sampleRate;
        const double n = noise (noiseSource);
        ++position;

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
        left = kick + 0.6 * snare + 0.4 * hat;
        right = kick + 0.4 * snare + 0.6 * hat;
    }

private:
    double sampleRate;
    size_t beat, eighth;
    size_t position = 0;
    std::mt19937 noiseSource { 20240611u };
    std::uniform_real_distribution<double> noise { -1.0, 1.0 };
};

inline StereoSignal make (double sampleRate, double seconds)
{
    const auto numFrames = (size_t) (sampleRate * seconds);
    StereoSignal s { std::vector<double> (numFrames), std::vector<double> (numFrames) };
    Generator generator (sampleRate);

    for (size_t i = 0; i < numFrames; ++i)
        generator.nextFrame (s.left[i], s.right[i]);

    return s;
}
} // namespace drumloop
