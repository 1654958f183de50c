#pragma once

#include <cstdint>

// The compressor's per-sample dynamics processor. Plain C++ with no JUCE
// dependency: the processor owns one and drives it from its audio callback.
//
// Everything is public so the tests can inspect the detector, envelopes and
// window; only the processor calls the operations.
class CompressorEngine
{
public:
    static constexpr int maxChannels = 4;
    static constexpr int numPasses = 2;   // 0: compressor, 1: limiter
    static constexpr int numFilters = 2;  // 0: high-pass, 1: low-pass

    CompressorEngine();
    ~CompressorEngine();

    CompressorEngine (const CompressorEngine&) = delete;
    CompressorEngine& operator= (const CompressorEngine&) = delete;

    void setHighPass (double sampleRate, double frequencyHz, double q);
    void setLowPass (double sampleRate, double frequencyHz, double q);

    void processSample (double inL, double inR,
                        double sideChainL, double sideChainR,
                        double* outL, double* outR,
                        double sampleRate,
                        double input, double output, double dryWet,
                        double threshold, double ratio, double attack, double release,
                        double knee, double chLink, double peakRms,
                        bool sideChain, bool midSide, bool autoRelease, bool limit,
                        bool mono);

    void reset();

    double processBiquad (double x, int filter, int channel);

    void computeGain (int pass,
                      double inL, double inR,
                      double detL, double detR,
                      double* outL, double* outR,
                      double sampleRate,
                      double attackMs, double releaseMs,
                      double thresholdDb, double ratio, double kneeDb,
                      double link,
                      bool useDetector);

    void releaseRmsBuffer();
    void clearRmsBuffer();

    // Linear gain of the Input and Output knobs (-20 to +20 dB); the processor's
    // meters take the same gains back out.
    static double gainFromNormalised (double p);

    // Members, in declared order.
    double envelopeDb[maxChannels][numPasses] {};

    double a0[numFilters] {}, a1[numFilters] {}, a2[numFilters] {};
    double b0[numFilters] {}, b1[numFilters] {}, b2[numFilters] {};

    double x1[numFilters][maxChannels] {}, x2[numFilters][maxChannels] {};
    double y1[numFilters][maxChannels] {}, y2[numFilters][maxChannels] {};

    double highPassOut[maxChannels] {};
    double lowPassOut[maxChannels] {};

    double rmsSum = 0.0;
    std::int32_t rmsWritePos = 0;
    double* rmsWindow = nullptr;
    double rmsWindowSampleRate = 0.0;

    double gainReductionDb = 0.0;
};
