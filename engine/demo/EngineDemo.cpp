// Runs a few seconds of a generated drum loop through the engine at the plug-in's
// default settings and prints the input and output peaks and the largest gain reduction.
#include "CompressorEngine.h"
#include "DrumLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// Four seconds at 48 kHz gives 192000 frames per channel.
constexpr double sampleRate = 48000.0;
constexpr double seconds = 4.0;

// Returns the largest absolute sample over both channels. The right channel is indexed by the left
// channel's size, so both must be the same length. An empty signal gives 0.
double peakOf (const drumloop::StereoSignal& s)
{
    double peak = 0.0;

    for (size_t i = 0; i < s.left.size(); ++i)
        peak = std::max ({ peak, std::abs (s.left[i]), std::abs (s.right[i]) });

    return peak;
}

// Converts a linear level to dB, so 0.5 gives about -6.02 dBFS. Zero or a negative value gives
// -infinity, which printf prints as -inf.
double toDbfs (double linear)
{
    return linear > 0.0 ? 20.0 * std::log10 (linear) : -INFINITY;
}
} // namespace

int main()
{
    // The plug-in's default parameter values.
    const double hpf = 0.0, lpf = 1.0, chLink = 0.7, peakRms = 0.205;
    const double threshold = 0.879, ratio = 0.178, knee = 0.0659, attack = 0.01, release = 0.067;
    const double input = 0.5, output = 0.5, dryWet = 1.0;

    auto signal = drumloop::make (sampleRate, seconds);
    const double inputPeak = peakOf (signal);

    CompressorEngine engine;
    // reset comes first because it clears the filter coefficients. The setters then map the
    // normalised knobs to a 10 Hz high-pass and a 20010 Hz low-pass, both with Q 0.8.
    engine.reset();
    engine.setHighPass (sampleRate, 10.0 + hpf * 20000.0, 0.8);
    engine.setLowPass (sampleRate, 10.0 + lpf * 20000.0, 0.8);

    double maxGainReductionDb = 0.0;

    for (size_t i = 0; i < signal.left.size(); ++i)
    {
        // Processes in place: each input sample is passed by value before its output overwrites
        // it, so after the loop the signal holds the processed audio. The side-chain inputs are
        // zero and all five switches are off.
        engine.processSample (signal.left[i], signal.right[i], 0.0, 0.0,
                              &signal.left[i], &signal.right[i], sampleRate,
                              input, output, dryWet, threshold, ratio, attack, release,
                              knee, chLink, peakRms,
                              false, false, false, false, false);
        // The maximum starts at 0, so a negative reading (an upward gain) never shows.
        maxGainReductionDb = std::max (maxGainReductionDb, engine.gainReductionDb);
    }

    std::printf ("Drum loop, %.0f s at %.0f Hz, stereo, default settings\n", seconds, sampleRate);
    std::printf ("Input peak:             %7.2f dBFS\n", toDbfs (inputPeak));
    std::printf ("Output peak:            %7.2f dBFS\n", toDbfs (peakOf (signal)));
    std::printf ("Maximum gain reduction: %7.2f dB\n", maxGainReductionDb);
    return 0;
}
