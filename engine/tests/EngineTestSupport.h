/*
 * Shared helpers that drive a CompressorEngine the way the processor does. Settings holds the
 * normalised parameter values. setFilters turns the two filter knobs into side-chain cutoffs, and
 * process feeds one stereo frame and returns what the engine wrote. windowLengthFor and dbToGain
 * give expected values for assertions.
 */
#pragma once

#include "CompressorEngine.h"

#include <cmath>
#include <utility>

namespace enginetest
{
// Normalised parameter values as the processor passes them; defaults are the plug-in's.
struct Settings
{
    double sampleRate = 48000.0;
    double hpf = 0.0, lpf = 1.0;
    double input = 0.5, output = 0.5, dryWet = 1.0;
    double threshold = 0.879, ratio = 0.178, attack = 0.01, release = 0.067;
    double knee = 0.0659, chLink = 0.7, peakRms = 0.205;
    bool sideChain = false, midSide = false, autoRelease = false, limit = false, mono = false;
};

inline void setFilters (CompressorEngine& engine, const Settings& s)
{
    // The cutoff is 10 + x * 20000 Hz, so a knob at 0 gives 10 Hz and a knob at 1 gives 20010 Hz,
    // both with Q 0.8.
    engine.setHighPass (s.sampleRate, 10.0 + s.hpf * 20000.0, 0.8);
    engine.setLowPass (s.sampleRate, 10.0 + s.lpf * 20000.0, 0.8);
}

inline std::pair<double, double> process (CompressorEngine& engine, const Settings& s,
                                          double inL, double inR,
                                          double sideChainL = 0.0, double sideChainR = 0.0)
{
    // The outputs start as copies of the inputs, so in mono mode, where only the left output is
    // written, the returned right value is the right input.
    double outL = inL, outR = inR;
    engine.processSample (inL, inR, sideChainL, sideChainR, &outL, &outR, s.sampleRate,
                          s.input, s.output, s.dryWet, s.threshold, s.ratio, s.attack, s.release,
                          s.knee, s.chLink, s.peakRms,
                          s.sideChain, s.midSide, s.autoRelease, s.limit, s.mono);
    return { outL, outR };
}

inline std::int32_t windowLengthFor (double sampleRate)
{
    // A 0.4 s window, truncated: 48000 Hz gives 19200 slots and 44100 Hz gives 17640. Below 2.5 Hz
    // this gives 0.
    return (std::int32_t) (0.4 * sampleRate);
}

inline double dbToGain (double db)
{
    // For example, -20 dB gives 0.1 and +10 dB gives about 3.162.
    return std::pow (10.0, db / 20.0);
}
} // namespace enginetest
