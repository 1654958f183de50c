/*
 * Drives the whole processSample path through a fixture that holds one engine and its Settings.
 * Tests change the Settings and call prepare, which resets the engine and sets its filters again.
 * They then feed frames and read the RMS window, envelopes, meter and outputs. Topics include
 * window length and contents, release time, detector blend, dry/wet, M/S, side chain, limiter,
 * mono, tiny-value flushing and the window buffer's lifetime.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using enginetest::dbToGain;
using enginetest::process;
using enginetest::Settings;
using enginetest::windowLengthFor;

namespace
{
constexpr double pi = 3.14159265358979323846;

class EngineChain : public ::testing::Test
{
protected:
    void prepare()
    {
        // reset clears the filter coefficients, so the filters must be set again straight away. A
        // rate change takes effect on the next frame.
        engine.reset();
        enginetest::setFilters (engine, s);
    }

    void SetUp() override { prepare(); }

    std::pair<double, double> frame (double inL, double inR, double scL = 0.0, double scR = 0.0)
    {
        return process (engine, s, inL, inR, scL, scR);
    }

    void frames (int count, double inL, double inR)
    {
        for (int i = 0; i < count; ++i)
            frame (inL, inR);
    }

    double windowRms() const
    {
        // This is the sum of squares over the slot count. For example, 19200 slots of 0.25 squared
        // sum to 1200, and the square root of 1200 / 19200 is 0.25.
        return std::sqrt (engine.rmsSum / windowLengthFor (s.sampleRate));
    }

    // The release time that the next frame uses, read from the step the compressor
    // envelope takes from -20 dB towards the 0 dB target of an uncompressed level.
    double releaseMsOfFrame (double in)
    {
        // Both compressor envelopes start at -20 dB. The target is 0 dB, so one release step
        // leaves -20 * coeff.
        engine.envelopeDb[0][0] = engine.envelopeDb[1][0] = -20.0;
        frame (in, in);
        const double coeff = engine.envelopeDb[0][0] / -20.0;
        // Inverts coeff = exp(ln 0.01 / (rate * 0.001 * ms)). At 48 kHz, 103.6 ms is about 4973
        // samples.
        return std::log (0.01) / (s.sampleRate * 0.001 * std::log (coeff));
    }

    CompressorEngine engine;
    Settings s;
};
} // namespace

TEST_F (EngineChain, WindowLengthFollowsSampleRate)
{
    // 0.4 s windows give 17640, 19200 and 38400 slots. The write position reaches length - 1 and
    // then wraps to 0 on the next frame.
    for (const auto& [rate, length] : { std::pair { 44100.0, 17640 }, { 48000.0, 19200 }, { 96000.0, 38400 } })
    {
        s.sampleRate = rate;
        prepare();

        frames (length - 1, 0.1, 0.1);
        EXPECT_EQ (engine.rmsWritePos, length - 1) << rate;
        frame (0.1, 0.1);
        EXPECT_EQ (engine.rmsWritePos, 0) << rate;
    }
}

TEST_F (EngineChain, RmsOfConstantEqualsTheConstant)
{
    const int w = windowLengthFor (s.sampleRate);
    frames (w, 0.25, -0.1);
    EXPECT_NEAR (windowRms(), 0.25, 1e-12);

    // Two more windows of the same value keep the RMS at 0.25, so replacing equal squares must not
    // make the sum drift.
    frames (2 * w, 0.25, -0.1);
    EXPECT_NEAR (windowRms(), 0.25, 1e-12);
}

TEST_F (EngineChain, RmsOfFullScaleSineIsAboutPointSevenOhSeven)
{
    const int w = windowLengthFor (s.sampleRate);

    for (int i = 0; i < 2 * w; ++i)
    {
        // At 48 kHz a 1 kHz sine has 48 samples per cycle, so a 19200-slot window holds exactly
        // 400 cycles and a mean square of about 0.5.
        const double x = std::sin (2.0 * pi * 1000.0 * i / s.sampleRate);
        frame (x, x);
    }

    EXPECT_NEAR (windowRms(), std::sqrt (0.5), 1e-3);
}

TEST_F (EngineChain, FirstFrameAfterRebuildHoldsOnlyItsOwnSquare)
{
    // The window is built on the first frame at that frame's rate. It holds only 0.5 squared, and
    // the write position has moved to 1.
    frame (0.5, -0.3);
    EXPECT_EQ (engine.rmsSum, 0.25);
    EXPECT_EQ (engine.rmsWritePos, 1);
    EXPECT_EQ (engine.rmsWindowSampleRate, 48000.0);
}

TEST_F (EngineChain, SampleRateChangeRestartsAnEmptyWindow)
{
    frames (1000, 0.8, 0.8);

    s.sampleRate = 44100.0;
    // The 1000 frames of 0.8 are dropped when the window is rebuilt at 44100 Hz.
    enginetest::setFilters (engine, s);
    frame (0.5, 0.0);
    EXPECT_EQ (engine.rmsWindowSampleRate, 44100.0);
    EXPECT_EQ (engine.rmsWritePos, 1);
    EXPECT_EQ (engine.rmsSum, 0.25);

    // The rest of the new window is empty: the click is all it holds until it leaves.
    const int w = windowLengthFor (44100.0);
    frames (w - 1, 0.0, 0.0);
    EXPECT_EQ (engine.rmsSum, 0.25);
    // This frame overwrites the click's slot, bringing the sum back to exactly 0.
    frame (0.0, 0.0);
    EXPECT_EQ (engine.rmsSum, 0.0);
}

TEST_F (EngineChain, ReleaseTimeFollowsPeakAgainstRms)
{
    struct Case
    {
        const char* name;
        bool autoRelease;
        double fill;   // level held for a full window first
        double probe;  // the measured frame
        double expectedMs, toleranceMs;
    };

    // Levels stay below a 0 dB threshold, so the target is 0 dB throughout.
    const Case cases[] = {
        { "manualSteadySilence", false, 0.0, 0.0, 103.6, 1e-6 },
        { "manualSignalJustDropped", false, 0.5, 0.0, 103.6, 1e-6 },
        { "manualClickAfterSilence", false, 0.0, 0.5, 100.6, 0.05 },
        { "autoSignalJustDropped", true, 0.5, 0.0, 350.0, 1e-6 },
        { "autoClickAfterSilence", true, 0.0, 0.5, 4.1, 0.05 },
    };

    for (const auto& c : cases)
    {
        // Each case starts from the default Settings and a fresh window.
        s = Settings {};
        s.threshold = 1.0;
        s.knee = 0.0;
        s.autoRelease = c.autoRelease;
        prepare();

        frames (windowLengthFor (s.sampleRate), c.fill, c.fill);
        EXPECT_NEAR (releaseMsOfFrame (c.probe), c.expectedMs, c.toleranceMs) << c.name;
    }
}

TEST_F (EngineChain, PeakRmsBlendChoosesTheDetector)
{
    s.threshold = 0.5;   // -25 dB
    s.ratio = 1.0;
    s.chLink = 0.0;

    // Filtered detector alone: the silent right channel is left alone.
    s.peakRms = 0.0;
    prepare();
    frames (2000, 0.9, 0.0);
    EXPECT_LT (engine.envelopeDb[0][0], -10.0);
    EXPECT_EQ (engine.envelopeDb[1][0], 0.0);

    // RMS alone: one level for both channels.
    s.peakRms = 1.0;
    prepare();
    frames (2000, 0.9, 0.0);
    EXPECT_LT (engine.envelopeDb[0][0], -1.0);
    EXPECT_EQ (engine.envelopeDb[0][0], engine.envelopeDb[1][0]);
}

TEST_F (EngineChain, FullyDryOutputIsTheGainedInput)
{
    s.dryWet = 0.0;
    s.input = 0.75;
    s.output = 1.0;
    s.threshold = 0.0;
    s.ratio = 1.0;

    for (int i = 0; i < 500; ++i)
    {
        const double x = 0.3 * std::sin (0.05 * i);
        const auto out = frame (x, -0.5 * x);
        // With a fully dry mix, the test expects the input scaled by +10 dB (about 3.162), within
        // 4 ulps.
        ASSERT_DOUBLE_EQ (out.first, x * dbToGain (10.0));
        ASSERT_DOUBLE_EQ (out.second, -0.5 * x * dbToGain (10.0));
    }
}

// Equal channels make the side signal zero, so only the mid is compressed, and the two outputs
// must be bit-identical.
TEST_F (EngineChain, MidSideWithEqualChannelsGivesEqualOutputs)
{
    s.midSide = true;
    s.threshold = 0.3;

    for (int i = 0; i < 2000; ++i)
    {
        const double x = 0.8 * std::sin (0.01 * i);
        const auto out = frame (x, x);
        ASSERT_EQ (out.first, out.second);
    }

    EXPECT_LT (engine.envelopeDb[0][0], -1.0);
}

TEST_F (EngineChain, MidSideDecodesBackToLeftAndRightWithoutCompression)
{
    s.midSide = true;
    s.threshold = 1.0;
    s.knee = 0.0;

    // Without compression, encoding to mid/side and decoding back must return 0.4 and -0.1 to
    // within 1e-15.
    const auto out = frame (0.4, -0.1);
    EXPECT_NEAR (out.first, 0.4, 1e-15);
    EXPECT_NEAR (out.second, -0.1, 1e-15);
}

TEST_F (EngineChain, SideChainDrivesTheDetectorWithoutInputGain)
{
    s.sideChain = true;
    s.threshold = 0.0;
    s.ratio = 1.0;

    // Silent side chain: a loud main signal passes untouched.
    for (int i = 0; i < 500; ++i)
    {
        // A silent side chain gives no gain change, so the main samples pass exactly and the meter
        // stays at 0.
        const auto out = frame (1.0, -1.0, 0.0, 0.0);
        ASSERT_EQ (out.first, 1.0);
        ASSERT_EQ (out.second, -1.0);
    }

    EXPECT_EQ (engine.gainReductionDb, 0.0);

    // The input gain does not reach the side-chain detector.
    CompressorEngine quietInput, loudInput;
    Settings a = s, b = s;
    a.input = 0.0;
    b.input = 1.0;
    enginetest::setFilters (quietInput, a);
    enginetest::setFilters (loudInput, b);

    // The input knobs at 0 and 1 must give identical envelopes, so the side chain reaches the
    // detector without the input gain.
    for (int i = 0; i < 500; ++i)
    {
        process (quietInput, a, 0.1, 0.1, 0.5, 0.5);
        process (loudInput, b, 0.1, 0.1, 0.5, 0.5);
    }

    EXPECT_LT (quietInput.envelopeDb[0][0], -1.0);
    EXPECT_EQ (quietInput.envelopeDb[0][0], loudInput.envelopeDb[0][0]);

    // The limiter still acts on a silent side chain.
    s.limit = true;
    // The limiter responds to the main signal's 2.0 even though the side chain is silent.
    const auto limited = frame (2.0, 2.0, 0.0, 0.0);
    EXPECT_LT (limited.first, 1.001);
}

TEST_F (EngineChain, LimiterHoldsTwoPointNoughtToAboutUnity)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        s.sampleRate = rate;
        s.limit = true;
        s.dryWet = 0.0;
        prepare();

        // A fully dry mix still ends near 1.0007, so the limiter acts on the dry signal too. The
        // 100 quiet frames come first.
        frames (100, 0.01, 0.01);
        const auto out = frame (2.0, 2.0);
        EXPECT_NEAR (out.first, 1.0007, 5e-5) << rate;
        EXPECT_NEAR (out.second, 1.0007, 5e-5) << rate;
    }
}

TEST_F (EngineChain, MonoWritesOnlyTheLeftOutput)
{
    s.mono = true;
    double left = 0.0, untouched = 123.0;
    // In mono mode only the left pointer is written, so the right output must keep 123.
    engine.processSample (0.1, 0.1, 0.0, 0.0, &left, &untouched, s.sampleRate,
                          s.input, s.output, s.dryWet, s.threshold, s.ratio, s.attack, s.release,
                          s.knee, s.chLink, s.peakRms, false, false, false, false, true);
    EXPECT_EQ (untouched, 123.0);
    EXPECT_EQ (left, 0.1);

    // In place on one sample, as the processor calls it for a mono block.
    double sample = 0.25;
    // Both output pointers here refer to the same variable, which is also the input, as in a mono
    // block processed in place.
    engine.processSample (sample, sample, 0.0, 0.0, &sample, &sample, s.sampleRate,
                          s.input, s.output, s.dryWet, s.threshold, s.ratio, s.attack, s.release,
                          s.knee, s.chLink, s.peakRms, false, false, false, false, true);
    EXPECT_EQ (sample, 0.25);
}

TEST_F (EngineChain, TinyOutputsAreWrittenAsExactZero)
{
    // Outputs and filter outputs below 1e-8 in size must come out as +0, without a sign bit, even
    // from -5e-9. 2e-8 and 1e-8 are kept as they are.
    for (double x : { 5e-9, -5e-9, 9.99e-9 })
    {
        prepare();
        const auto out = frame (x, -x);
        EXPECT_EQ (out.first, 0.0) << x;
        EXPECT_FALSE (std::signbit (out.first)) << x;
        EXPECT_EQ (out.second, 0.0) << x;
        EXPECT_EQ (engine.highPassOut[0], 0.0) << x;
        EXPECT_EQ (engine.lowPassOut[1], 0.0) << x;
    }

    EXPECT_EQ (frame (2e-8, 1e-8).first, 2e-8);
    EXPECT_EQ (frame (2e-8, 1e-8).second, 1e-8);
}

TEST_F (EngineChain, ResetClearsProcessingStateButKeepsRateAndMeter)
{
    s.limit = true;
    s.output = 1.0;
    s.threshold = 0.2;
    frames (3000, 0.9, -0.7);
    const double meter = engine.gainReductionDb;
    // The limiter and low threshold make sure the meter is above 0 before reset.
    ASSERT_GT (meter, 0.0);

    // reset must clear coefficients, filter memories, envelopes and the window. It must keep the
    // window's sample rate and the meter reading.
    engine.reset();

    for (int f = 0; f < CompressorEngine::numFilters; ++f)
    {
        EXPECT_EQ (engine.a0[f] + engine.a1[f] + engine.a2[f], 0.0);
        EXPECT_EQ (engine.b0[f] + engine.b1[f] + engine.b2[f], 0.0);

        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (engine.x1[f][c], 0.0);
            EXPECT_EQ (engine.x2[f][c], 0.0);
            EXPECT_EQ (engine.y1[f][c], 0.0);
            EXPECT_EQ (engine.y2[f][c], 0.0);
        }
    }

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (engine.envelopeDb[c][0], 0.0);
        EXPECT_EQ (engine.envelopeDb[c][1], 0.0);
        EXPECT_EQ (engine.highPassOut[c], 0.0);
        EXPECT_EQ (engine.lowPassOut[c], 0.0);
    }

    EXPECT_EQ (engine.rmsWindow, nullptr);
    EXPECT_EQ (engine.rmsSum, 0.0);
    EXPECT_EQ (engine.rmsWritePos, 0);
    EXPECT_EQ (engine.rmsWindowSampleRate, 48000.0);
    EXPECT_EQ (engine.gainReductionDb, meter);

    // The next frame builds a fresh window at the same rate.
    enginetest::setFilters (engine, s);
    // After setting the filters again, the next frame builds a new window that holds only 0.5
    // squared.
    frame (0.5, 0.0);
    EXPECT_NE (engine.rmsWindow, nullptr);
    EXPECT_EQ (engine.rmsSum, 0.25);
}

TEST (EngineLifecycle, StartsEmptyAndReleasesItsWindow)
{
    // A new engine has no window, a window rate of 0, a meter of 0 and zero coefficients.
    CompressorEngine engine;
    EXPECT_EQ (engine.rmsWindow, nullptr);
    EXPECT_EQ (engine.rmsWindowSampleRate, 0.0);
    EXPECT_EQ (engine.gainReductionDb, 0.0);
    EXPECT_EQ (engine.a0[0], 0.0);

    Settings s;
    enginetest::setFilters (engine, s);
    process (engine, s, 0.5, 0.5);
    ASSERT_NE (engine.rmsWindow, nullptr);

    // releaseRmsBuffer frees only the window. clearRmsBuffer below also zeroes the sum, the window
    // rate and the meter.
    engine.releaseRmsBuffer();
    EXPECT_EQ (engine.rmsWindow, nullptr);

    // Clearing an engine that holds a window frees it (the leak checker would tell).
    process (engine, s, 0.5, 0.5);
    engine.clearRmsBuffer();
    EXPECT_EQ (engine.rmsWindow, nullptr);
    EXPECT_EQ (engine.rmsSum, 0.0);
    EXPECT_EQ (engine.rmsWindowSampleRate, 0.0);
    EXPECT_EQ (engine.gainReductionDb, 0.0);

    // The destructor frees the window built here.
    process (engine, s, 0.5, 0.5);
}
