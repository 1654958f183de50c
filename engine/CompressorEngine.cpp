/*
 * Implements the compressor's per-sample path. Inputs are sanitised and scaled, and a detector
 * signal (the main input or the side-chain, optionally converted to mid and side) runs through a
 * high-pass and then a low-pass biquad. A 0.4-second window of squared peaks gives an RMS level
 * that both blends into the detector and sets a programme-dependent release. computeGain turns
 * detector levels into a smoothed dB gain per channel with optional linking, and a second pass of
 * the same routine acts as a hard limiter on the mixed output. Coefficients come from setHighPass
 * and setLowPass, which reset zeroes, and the RMS window is allocated on the first processed
 * sample.
 */
#include "CompressorEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// Anything below this counts as silence: levels, filter outputs and output samples.
constexpr double tinyValue = 1.0e-8;
constexpr double silenceDb = -160.0;

// A sample beyond this is garbage from the host, not audio: squaring it for the RMS
// window or running it through the filters would overflow and poison the state for good.
constexpr double maxSampleMagnitude = 1.0e100;

// Cutoffs at or above Nyquist would make the biquads unstable (below 40020 Hz the
// processor's 20010 Hz top frequency gets there); such cutoffs sit just below Nyquist
// instead, where the filter keeps a safe distance from the unit circle.
constexpr double maxCutoffFraction = 0.499;

double sanitiseSample (double x)
{
    // Also catches NaN and infinities.
    return std::abs (x) <= maxSampleMagnitude ? x : 0.0;
}

double flushTiny (double x)
{
    // Written so that NaN flushes too: a filter stepped before its coefficients
    // were set must not leave NaN in its memories.
    return std::abs (x) >= tinyValue ? x : 0.0;
}

// The window is 0.4 s long: 48000 Hz gives 19200 slots, NaN or rates below 2.5 Hz give 1, and huge
// rates clamp to the int32 maximum.
std::int32_t rmsWindowLength (double sampleRate)
{
    const double length = 0.4 * sampleRate;

    // At least one slot, also for very low or unusable rates.
    if (! (length >= 1.0))
        return 1;

    constexpr auto maxLength = std::numeric_limits<std::int32_t>::max();

    if (length >= (double) maxLength)
        return maxLength;

    return (std::int32_t) length;
}

double envelopeCoefficient (double sampleRate, double timeMs)
{
    // After timeMs the distance to a constant target has shrunk to 1 %.
    static const double logOnePercent = std::log (0.01);
    // A one-pole coefficient c with c^N = 0.01, where N is the time in samples: 48000 Hz and 10 ms
    // give N = 480 and c ≈ 0.99045.
    return std::exp (logOnePercent / (sampleRate * timeMs * 0.001));
}

// Returns the change in dB from a soft-knee curve whose knee spans kneeDb on each side of the
// threshold. With kneeDb 0 the middle branch is never reached, because every level falls into one
// of the first two. For example, with a threshold of -20, ratio 4 and knee 5, level -10 gives
// -17.5 (a change of -7.5), and level -20 lies in the knee with overKnee 5, giving a change of
// -0.9375.
double staticGainChangeDb (double levelDb, double thresholdDb, double ratio, double kneeDb)
{
    double curveDb;

    if (levelDb <= thresholdDb - kneeDb)
        curveDb = levelDb;
    else if (levelDb > thresholdDb + kneeDb)
        curveDb = thresholdDb + (levelDb - thresholdDb) / ratio;
    else
    {
        const double overKnee = levelDb - thresholdDb + kneeDb;
        // The quadratic meets both straight parts; at overKnee = 2·kneeDb it gives threshold +
        // kneeDb/ratio.
        curveDb = levelDb + (1.0 / ratio - 1.0) * overKnee * overKnee / (4.0 * kneeDb);
    }

    return curveDb - levelDb;
}

double levelDb (double magnitude)
{
    // The floor equals 20·log10(1e-8) = -160, so there is no jump at the cut-off.
    return magnitude < tinyValue ? silenceDb : 20.0 * std::log10 (magnitude);
}

struct BiquadCoefficients
{
    double a0, a1, a2, b0, b1, b2;
};

// Audio EQ Cookbook high- and low-pass, left unnormalised: the filter step divides by a0.
BiquadCoefficients cookbookCoefficients (double sampleRate, double frequencyHz, double q, bool highPass)
{
    double w = twoPi * frequencyHz / sampleRate;

    // NaN cutoffs, and those at or above Nyquist, fail this test and take the clamped angle.
    if (! (frequencyHz < 0.5 * sampleRate))
        w = twoPi * maxCutoffFraction;

    const double cosW = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    const double b0 = highPass ? (1.0 + cosW) / 2.0 : (1.0 - cosW) / 2.0;
    const double b1 = highPass ? -(1.0 + cosW) : 1.0 - cosW;

    // a0 is 1 + alpha, and processBiquad divides every coefficient by it.
    return { 1.0 + alpha, -2.0 * cosW, 1.0 - alpha, b0, b1, b0 };
}

void storeCoefficients (CompressorEngine& engine, int filter, const BiquadCoefficients& c)
{
    engine.a0[filter] = c.a0;
    engine.a1[filter] = c.a1;
    engine.a2[filter] = c.a2;
    engine.b0[filter] = c.b0;
    engine.b1[filter] = c.b1;
    engine.b2[filter] = c.b2;
}
} // namespace

// Linear in dB from -20 to +20: 0 gives 0.1, 0.5 gives 1 and 1 gives 10.
double CompressorEngine::gainFromNormalised (double p)
{
    return std::pow (10.0, (40.0 * p - 20.0) / 20.0);
}

CompressorEngine::CompressorEngine()
{
    // rmsWindow starts null from its member initialiser, so the release inside deletes nothing
    // here.
    clearRmsBuffer();
}

CompressorEngine::~CompressorEngine()
{
    releaseRmsBuffer();
}

void CompressorEngine::setHighPass (double sampleRate, double frequencyHz, double q)
{
    storeCoefficients (*this, 0, cookbookCoefficients (sampleRate, frequencyHz, q, true));
}

void CompressorEngine::setLowPass (double sampleRate, double frequencyHz, double q)
{
    storeCoefficients (*this, 1, cookbookCoefficients (sampleRate, frequencyHz, q, false));
}

// Direct form I, with input memories x1/x2 and output memories y1/y2 kept per filter and channel;
// each coefficient is divided by a0 on every call.
double CompressorEngine::processBiquad (double x, int filter, int channel)
{
    const double norm = a0[filter];

    double y = (b0[filter] / norm) * x
             + (b1[filter] / norm) * x1[filter][channel]
             + (b2[filter] / norm) * x2[filter][channel]
             - (a1[filter] / norm) * y1[filter][channel]
             - (a2[filter] / norm) * y2[filter][channel];

    x2[filter][channel] = x1[filter][channel];
    // The raw input is stored before the output is flushed, so only the feedback memories drop
    // tiny values.
    x1[filter][channel] = x;

    y = flushTiny (y);

    y2[filter][channel] = y1[filter][channel];
    y1[filter][channel] = y;
    return y;
}

// Works in dB: each channel's envelope moves towards its target change, using the attack
// coefficient when more reduction is needed (the envelope above the target) and the release
// coefficient otherwise. link blends each channel's own change with the larger reduction of the
// two, so changes of -6 and -2 with link 0.5 give targets of -6 and -4. Envelopes are kept per
// pass, so the compressor and limiter smooth independently, but gainReductionDb is written by
// whichever pass runs last.
void CompressorEngine::computeGain (int pass,
                                    double inL, double inR,
                                    double detL, double detR,
                                    double* outL, double* outR,
                                    double sampleRate,
                                    double attackMs, double releaseMs,
                                    double thresholdDb, double ratio, double kneeDb,
                                    double link,
                                    bool useDetector)
{
    const double attackCoeff = envelopeCoefficient (sampleRate, attackMs);
    const double releaseCoeff = envelopeCoefficient (sampleRate, releaseMs);

    // With useDetector false the level comes from the signal being processed itself, as in the
    // limiter pass.
    const double level[2] = { levelDb (std::abs (useDetector ? detL : inL)),
                              levelDb (std::abs (useDetector ? detR : inR)) };

    const double change[2] = { staticGainChangeDb (level[0], thresholdDb, ratio, kneeDb),
                               staticGainChangeDb (level[1], thresholdDb, ratio, kneeDb) };

    // The more negative change is the larger reduction.
    const double largestReduction = std::min (change[0], change[1]);

    for (int channel = 0; channel < 2; ++channel)
    {
        const double target = (1.0 - link) * change[channel] + link * largestReduction;
        double& envelope = envelopeDb[channel][pass];
        const double coeff = envelope > target ? attackCoeff : releaseCoeff;
        envelope = target + coeff * (envelope - target);
    }

    const double e0 = envelopeDb[0][pass];
    const double e1 = envelopeDb[1][pass];

    // Reported as a positive number of dB for the more reduced channel.
    gainReductionDb = -std::min (e0, e1);

    *outL = inL * std::pow (10.0, e0 / 20.0);
    *outR = inR * std::pow (10.0, e1 / 20.0);
}

void CompressorEngine::processSample (double inL, double inR,
                                      double sideChainL, double sideChainR,
                                      double* outL, double* outR,
                                      double sampleRate,
                                      double input, double output, double dryWet,
                                      double threshold, double ratio, double attack, double release,
                                      double knee, double chLink, double peakRms,
                                      bool sideChain, bool midSide, bool autoRelease, bool limit,
                                      bool mono)
{
    const double inputGain = gainFromNormalised (input);

    inL = sanitiseSample (inL);
    inR = sanitiseSample (inR);
    sideChainL = sanitiseSample (sideChainL);
    sideChainR = sanitiseSample (sideChainR);

    // Input gain is applied after sanitising, and the dry copy carries it, so dry and wet are
    // mixed at the same input level.
    inL *= inputGain;
    inR *= inputGain;

    const double dryL = inL;
    const double dryR = inR;

    const double outputGain = gainFromNormalised (output);

    // The side-chain replaces only the detector; gain is always applied to the main signal in m0
    // and m1.
    double d0 = sideChain ? sideChainL : inL;
    double d1 = sideChain ? sideChainR : inR;
    double m0 = inL;
    double m1 = inR;

    if (midSide)
    {
        // Mid and side are halved sum and difference, so w0 + w1 and w0 - w1 later give left and
        // right back.
        const double detMid = (d0 + d1) / 2.0;
        const double detSide = (d0 - d1) / 2.0;
        d0 = detMid;
        d1 = detSide;
        m0 = (inL + inR) / 2.0;
        m1 = (inL - inR) / 2.0;
    }

    // Normalised 0..1 controls map to a threshold of -50..0 dB, a ratio of 0.5..20, an attack of
    // 0.01..50.01 ms and a knee of 0..45 dB.
    const double thresholdDb = 50.0 * threshold - 50.0;
    const double ratioValue = 19.5 * ratio + 0.5;
    const double attackMs = 50.0 * attack + 0.01;
    const double kneeDb = 45.0 * knee;

    // Each channel's high-pass output feeds its low-pass, so the detector sees a band-limited
    // signal.
    highPassOut[0] = processBiquad (d0, 0, 0);
    highPassOut[1] = processBiquad (d1, 0, 1);
    lowPassOut[0] = processBiquad (highPassOut[0], 1, 0);
    lowPassOut[1] = processBiquad (highPassOut[1], 1, 1);

    const std::int32_t windowLength = rmsWindowLength (sampleRate);

    if (rmsWindowSampleRate != sampleRate || rmsWindow == nullptr)
    {
        // The only allocation on the audio thread: first frame after construction
        // or reset, and the first frame at a new sample rate.
        rmsWindowSampleRate = sampleRate;
        releaseRmsBuffer();
        rmsWindow = new double[(size_t) windowLength]();
        rmsSum = 0.0;
        rmsWritePos = 0;
    }

    // The window stores the square of the louder detector channel, so both channels share one rms
    // value.
    const double peak = std::max (std::abs (d0), std::abs (d1));
    const double peakSquared = peak * peak;

    // The running sum subtracts the slot being overwritten and adds the new square; the max with
    // zero stops rounding from leaving it negative.
    rmsSum = std::max (rmsSum - rmsWindow[rmsWritePos], 0.0) + peakSquared;
    rmsWindow[rmsWritePos] = peakSquared;
    const double rms = std::sqrt (rmsSum / windowLength);

    if (++rmsWritePos >= windowLength)
        rmsWritePos = 0;

    // Programme-dependent release: short while the peak stands above the window's
    // RMS level, long once the RMS level catches up.
    const double releaseLowMs = autoRelease ? 1.6 : 1500.0 * release + 0.1;
    const double releaseHighMs = autoRelease ? 350.0 : releaseLowMs + 3.0;
    const double rmsTerm = rms + 1.0e-5;
    const double peakTerm = peak + 1.0e-5;
    // When the RMS is at or below the peak, release moves linearly from low to high with rms/peak.
    // With auto-release and the RMS at half the peak, that gives 1.6 + 0.5 × 348.4 = 175.8 ms. The
    // 1e-5 offsets keep silence from dividing by zero.
    const double releaseMs = rmsTerm > peakTerm
                               ? releaseHighMs
                               : releaseLowMs + (rmsTerm / peakTerm) * (releaseHighMs - releaseLowMs);

    // peakRms 0 uses the filtered detector sample and 1 the window RMS; computeGain takes the
    // magnitude.
    const double level0 = (1.0 - peakRms) * lowPassOut[0] + peakRms * rms;
    const double level1 = (1.0 - peakRms) * lowPassOut[1] + peakRms * rms;

    double w0 = 0.0, w1 = 0.0;
    computeGain (0, m0, m1, level0, level1, &w0, &w1, sampleRate,
                 attackMs, releaseMs, thresholdDb, ratioValue, kneeDb, chLink, true);

    double processedL = w0, processedR = w1;

    if (midSide)
    {
        processedL = w0 + w1;
        processedR = w0 - w1;
    }

    // Output gain scales only the wet part, and dryWet 1 gives the processed signal alone.
    double oL = processedL * outputGain * dryWet + (1.0 - dryWet) * dryL;
    double oR = processedR * outputGain * dryWet + (1.0 - dryWet) * dryR;

    // The limiter uses a 0 dB threshold, ratio 1000, no knee, 0.0001 ms attack and 500 ms release,
    // measured on the mixed output itself.
    if (limit)
        computeGain (1, oL, oR, 0.0, 0.0, &oL, &oR, sampleRate,
                     0.0001, 500.0, 0.0, 1000.0, 0.0, chLink, false);

    *outL = flushTiny (oL);

    // In mono only the left output is written.
    if (! mono)
        *outR = flushTiny (oR);
}

// Zeroes envelopes, coefficients and filter memories and frees the RMS window, which the next
// processSample reallocates; the filters need setHighPass and setLowPass again.
void CompressorEngine::reset()
{
    for (auto& channel : envelopeDb)
        for (auto& e : channel)
            e = 0.0;

    for (int f = 0; f < numFilters; ++f)
    {
        a0[f] = a1[f] = a2[f] = b0[f] = b1[f] = b2[f] = 0.0;

        for (int c = 0; c < maxChannels; ++c)
            x1[f][c] = x2[f][c] = y1[f][c] = y2[f][c] = 0.0;
    }

    for (int c = 0; c < maxChannels; ++c)
        highPassOut[c] = lowPassOut[c] = 0.0;

    releaseRmsBuffer();
    rmsSum = 0.0;
    rmsWritePos = 0;
}

void CompressorEngine::releaseRmsBuffer()
{
    delete[] rmsWindow;
    rmsWindow = nullptr;
}

// Unlike reset, this also zeroes the stored window rate and the reported gain reduction.
void CompressorEngine::clearRmsBuffer()
{
    // Frees a window it finds rather than losing track of it.
    releaseRmsBuffer();
    rmsSum = 0.0;
    rmsWritePos = 0;
    rmsWindowSampleRate = 0.0;
    gainReductionDb = 0.0;
}
