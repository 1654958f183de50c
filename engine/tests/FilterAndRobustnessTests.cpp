/*
 * Checks the side-chain biquads' coefficients, state handling and stability, then checks that the
 * whole engine stays finite under bad samples, extreme settings and odd sample rates. Filter tests
 * call the setters and processBiquad (input, filter, channel) directly. Filter 0 is the high-pass
 * and filter 1 the low-pass, as the DC and b1 checks show. Robustness tests go through
 * enginetest::process and then inspect the engine's public state.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using enginetest::process;
using enginetest::Settings;

namespace
{
constexpr double pi = 3.14159265358979323846;

// One filter's six coefficients, stored without dividing by a0, so two engines can be compared
// field by field.
struct Coefficients
{
    double a0, a1, a2, b0, b1, b2;
};

Coefficients coefficientsOf (const CompressorEngine& e, int f)
{
    return { e.a0[f], e.a1[f], e.a2[f], e.b0[f], e.b1[f], e.b2[f] };
}

// Uses exact equality, so two setups pass only if their coefficients are bit-identical.
void expectSame (const Coefficients& a, const Coefficients& b)
{
    EXPECT_EQ (a.a0, b.a0);
    EXPECT_EQ (a.a1, b.a1);
    EXPECT_EQ (a.a2, b.a2);
    EXPECT_EQ (a.b0, b.b0);
    EXPECT_EQ (a.b1, b.b1);
    EXPECT_EQ (a.b2, b.b2);
}

// Checks the state the engine carries between frames: RMS sum, meter, both envelope passes and the
// filter outputs per channel, plus each biquad's two input and two output memories.
bool stateIsFinite (const CompressorEngine& e)
{
    bool finite = std::isfinite (e.rmsSum) && std::isfinite (e.gainReductionDb);

    for (int c = 0; c < 2; ++c)
    {
        finite = finite && std::isfinite (e.envelopeDb[c][0]) && std::isfinite (e.envelopeDb[c][1])
                 && std::isfinite (e.highPassOut[c]) && std::isfinite (e.lowPassOut[c]);

        for (int f = 0; f < CompressorEngine::numFilters; ++f)
            finite = finite && std::isfinite (e.x1[f][c]) && std::isfinite (e.x2[f][c])
                     && std::isfinite (e.y1[f][c]) && std::isfinite (e.y2[f][c]);
    }

    return finite;
}
} // namespace

// Here w = pi / 2, so alpha = 0.625, a0 = 1 + alpha = 1.625, a2 = 1 - alpha = 0.375 and a1 = -2
// cos w = 0. Both filter types have b0 = b2 = 0.5.
TEST (SideChainFilters, QuarterRateCutoffGivesTextbookCoefficients)
{
    // At a quarter of the rate cos w = 0 and sin w = 1, so alpha = 1 / (2 * 0.8).
    CompressorEngine engine;
    engine.setHighPass (48000.0, 12000.0, 0.8);
    engine.setLowPass (48000.0, 12000.0, 0.8);

    for (int f = 0; f < 2; ++f)
    {
        EXPECT_DOUBLE_EQ (engine.a0[f], 1.625);
        EXPECT_NEAR (engine.a1[f], 0.0, 1e-15);
        EXPECT_DOUBLE_EQ (engine.a2[f], 0.375);
        EXPECT_NEAR (engine.b0[f], 0.5, 1e-15);
        EXPECT_NEAR (engine.b2[f], 0.5, 1e-15);
    }

    // b1 is -(1 + cos w) = -1 for the high-pass and 1 - cos w = 1 for the low-pass.
    EXPECT_NEAR (engine.b1[0], -1.0, 1e-15);
    EXPECT_NEAR (engine.b1[1], 1.0, 1e-15);
}

TEST (SideChainFilters, StepResponseDividesByA0)
{
    CompressorEngine engine;
    engine.setHighPass (48000.0, 12000.0, 0.8);
    engine.setLowPass (48000.0, 12000.0, 0.8);

    // First output of a unit impulse is b0 / a0.
    EXPECT_DOUBLE_EQ (engine.processBiquad (1.0, 1, 0), 0.5 / 1.625);

    // Low-pass passes DC, high-pass removes it.
    double low = 0.0, high = 1.0;

    // Uses channel 1, so the impulse already fed to channel 0 does not affect it. The DC gain is
    // (b0 + b1 + b2) / (a0 + a1 + a2): the low-pass gives 2 / 2 = 1 and the high-pass gives 0 / 2
    // = 0.
    for (int i = 0; i < 2000; ++i)
    {
        low = engine.processBiquad (1.0, 1, 1);
        high = engine.processBiquad (1.0, 0, 1);
    }

    EXPECT_NEAR (low, 1.0, 1e-12);
    EXPECT_EQ (high, 0.0);
}

// A new cutoff must change only the coefficients. The low-pass memories for channel 0, set by 100
// samples of 0.5, must stay exactly as they were.
TEST (SideChainFilters, NewCutoffKeepsFilterMemories)
{
    CompressorEngine engine;
    engine.setLowPass (48000.0, 1000.0, 0.8);

    for (int i = 0; i < 100; ++i)
        engine.processBiquad (0.5, 1, 0);

    const double y1 = engine.y1[1][0], x1 = engine.x1[1][0];
    engine.setLowPass (48000.0, 5000.0, 0.8);
    EXPECT_EQ (engine.y1[1][0], y1);
    EXPECT_EQ (engine.x1[1][0], x1);
}

TEST (SideChainFilters, CutoffAtOrAboveNyquistSitsJustBelowIt)
{
    struct Case { double rate, frequency; };

    // Covers cutoffs above Nyquist (20010 Hz at 32 kHz and at 8 kHz), exactly at Nyquist (16 kHz
    // at 32 kHz, 20 kHz at 40 kHz) and a 1 Hz rate. Each must match a filter set at 0.499 of the
    // rate.
    for (const auto& c : { Case { 32000.0, 20010.0 }, Case { 32000.0, 16000.0 }, Case { 8000.0, 20010.0 },
                           Case { 40000.0, 20000.0 }, Case { 1.0, 10.0 } })
    {
        CompressorEngine clamped, reference;
        clamped.setHighPass (c.rate, c.frequency, 0.8);
        clamped.setLowPass (c.rate, c.frequency, 0.8);
        reference.setHighPass (c.rate, 0.499 * c.rate, 0.8);
        reference.setLowPass (c.rate, 0.499 * c.rate, 0.8);

        SCOPED_TRACE (c.rate);
        expectSame (coefficientsOf (clamped, 0), coefficientsOf (reference, 0));
        expectSame (coefficientsOf (clamped, 1), coefficientsOf (reference, 1));
        EXPECT_GT (clamped.a2[1], 0.0);   // alpha stays positive: poles inside the unit circle
    }

    // Just below Nyquist the cutoff is kept as given.
    CompressorEngine below, limit;
    // At 40100 Hz, Nyquist is 20050 Hz and 0.499 * rate is about 20009.9 Hz. So 20010 Hz lies
    // between the two and must be kept, not clamped.
    below.setLowPass (40100.0, 20010.0, 0.8);
    limit.setLowPass (40100.0, 0.499 * 40100.0, 0.8);
    EXPECT_NE (below.a0[1], limit.a0[1]);
    const double w = 2.0 * pi * 20010.0 / 40100.0;
    // An exact comparison with 1 + sin w / (2 * 0.8), so the engine must produce that same double.
    EXPECT_EQ (below.a0[1], 1.0 + std::sin (w) / (2.0 * 0.8));
}

TEST (SideChainFilters, StableAtEveryRateAndSetting)
{
    // A fixed seed keeps the noise the same on every run.
    std::mt19937 rng (7);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);

    // At 40000 and 40020 Hz the 20010 Hz setting is at or above Nyquist. At 40100 Hz it is just
    // below.
    for (double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 32000.0, 40000.0, 40020.0, 40100.0,
                         44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
    {
        // Steps of 0.25 are exact in binary, so the five cutoffs 10, 5010, 10010, 15010 and 20010
        // Hz are all reached.
        for (double hpf = 0.0; hpf <= 1.0; hpf += 0.25)
        {
            for (double lpf = 0.0; lpf <= 1.0; lpf += 0.25)
            {
                CompressorEngine engine;
                engine.setHighPass (rate, 10.0 + hpf * 20000.0, 0.8);
                engine.setLowPass (rate, 10.0 + lpf * 20000.0, 0.8);
                double largest = 0.0;

                for (int i = 0; i < 8192; ++i)
                {
                    const double x = noise (rng);
                    // Chains the high-pass into the low-pass on channel 0. A peak below 10 over
                    // 8192 noise samples in [-1, 1] is the boundedness check.
                    const double y = engine.processBiquad (engine.processBiquad (x, 0, 0), 1, 0);
                    largest = std::max (largest, std::abs (y));
                }

                ASSERT_LT (largest, 10.0) << rate << " Hz, hpf " << hpf << ", lpf " << lpf;
            }
        }
    }
}

namespace
{
struct BadSampleCase
{
    const char* name;
    int slot;   // 0 inL, 1 inR, 2 sideChainL, 3 sideChainR
    double value;
};

// 1e300 is finite, but its square (1e600) overflows a double.
const BadSampleCase badSampleCases[] = {
    { "nanLeft", 0, std::numeric_limits<double>::quiet_NaN() },
    { "nanRight", 1, std::numeric_limits<double>::quiet_NaN() },
    { "nanSideChainLeft", 2, std::numeric_limits<double>::quiet_NaN() },
    { "nanSideChainRight", 3, std::numeric_limits<double>::quiet_NaN() },
    { "infLeft", 0, std::numeric_limits<double>::infinity() },
    { "minusInfRight", 1, -std::numeric_limits<double>::infinity() },
    { "infSideChainLeft", 2, std::numeric_limits<double>::infinity() },
    { "minusInfSideChainRight", 3, -std::numeric_limits<double>::infinity() },
    { "hugeLeft", 0, 1e300 },
    { "hugeSideChainRight", 3, -1e300 },
};

// Makes gtest print the case name instead of the struct's bytes.
void PrintTo (const BadSampleCase& c, std::ostream* os) { *os << c.name; }

class BadSamples : public ::testing::TestWithParam<BadSampleCase> {};
} // namespace

// Two engines get the same sine frames, except at frame 200, where the clean engine gets 0 in the
// chosen slot and the bad engine gets the bad value. Every later output must match exactly, so the
// bad value may leave no trace in filters, envelopes or the RMS sum. The test runs all four
// side-chain and M/S combinations, with the limiter on and a peakRms of 0.5 so both detectors feed
// the result.
TEST_P (BadSamples, AreProcessedAsZero)
{
    const auto& c = GetParam();

    for (bool sideChain : { false, true })
    {
        for (bool midSide : { false, true })
        {
            Settings s;
            s.sideChain = sideChain;
            s.midSide = midSide;
            s.limit = true;
            s.peakRms = 0.5;

            CompressorEngine bad, clean;
            enginetest::setFilters (bad, s);
            enginetest::setFilters (clean, s);

            for (int i = 0; i < 400; ++i)
            {
                double in[4] = { 0.7 * std::sin (0.03 * i), 0.6 * std::sin (0.05 * i),
                                 0.9 * std::sin (0.02 * i), 0.4 * std::sin (0.07 * i) };

                // The zero is written before the clean call and the bad value after it, in the
                // same array, so both engines see identical frames everywhere else.
                if (i == 200)
                    in[c.slot] = 0.0;

                const auto expected = process (clean, s, in[0], in[1], in[2], in[3]);

                if (i == 200)
                    in[c.slot] = c.value;

                const auto out = process (bad, s, in[0], in[1], in[2], in[3]);

                ASSERT_TRUE (std::isfinite (out.first) && std::isfinite (out.second)) << i;
                ASSERT_EQ (out, expected) << "frame " << i << ", side chain " << sideChain << ", M/S " << midSide;
            }
        }
    }
}

// Names each instance after its case, so the names must be valid and unique identifiers.
INSTANTIATE_TEST_SUITE_P (Cases, BadSamples, ::testing::ValuesIn (badSampleCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// 9 rates times 24 random combinations with seed 11. mono is never randomised, so it stays false.
TEST (Robustness, FiniteAcrossSampleRatesAndExtremeSettings)
{
    std::mt19937 rng (11);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    std::bernoulli_distribution coin (0.5);

    for (double rate : { 1.0, 2.0, 8000.0, 22050.0, 32000.0, 44100.0, 48000.0, 96000.0, 384000.0 })
    {
        for (int combination = 0; combination < 24; ++combination)
        {
            // Each knob at one of its ends, each switch on or off.
            auto end = [&] { return coin (rng) ? 1.0 : 0.0; };
            Settings s;
            s.sampleRate = rate;
            s.hpf = end(); s.lpf = end(); s.input = end(); s.output = end(); s.dryWet = end();
            s.threshold = end(); s.ratio = end(); s.attack = end(); s.release = end();
            s.knee = end(); s.chLink = end(); s.peakRms = end();
            s.sideChain = coin (rng); s.midSide = coin (rng); s.autoRelease = coin (rng);
            s.limit = coin (rng);

            CompressorEngine engine;
            enginetest::setFilters (engine, s);

            for (int i = 0; i < 3000; ++i)
            {
                // Loud noise bursts, a full-scale square and silence in turn.
                const int section = (i / 500) % 3;
                // Frames 0 to 499 are noise, 500 to 999 a square that flips every 20 frames (a
                // 40-frame period), and 1000 to 1499 silence. The 3000 frames cover this cycle
                // twice.
                const double x = section == 0 ? noise (rng) : section == 1 ? ((i / 20) % 2 ? 1.0 : -1.0) : 0.0;
                // The four inputs differ in sign and level, so each channel and the side chain see
                // different signals.
                const auto out = process (engine, s, x, -0.5 * x, 0.8 * x, x);

                ASSERT_TRUE (std::isfinite (out.first) && std::isfinite (out.second))
                    << rate << " Hz, combination " << combination << ", frame " << i;
            }

            ASSERT_TRUE (stateIsFinite (engine)) << rate << " Hz, combination " << combination;
            ASSERT_GE (engine.rmsWritePos, 0);
        }
    }
}

TEST (Robustness, RatesBelowTwoAndAHalfHertzGetOneSlot)
{
    // 0.4 s at these rates is under one frame (2 Hz gives 0.8, truncated to 0), yet the engine
    // must keep one slot.
    for (double rate : { 2.0, 1.0, 0.1 })
    {
        Settings s;
        s.sampleRate = rate;
        CompressorEngine engine;
        enginetest::setFilters (engine, s);

        process (engine, s, 0.5, 0.5);
        EXPECT_EQ (engine.rmsWritePos, 0) << rate;
        // With the default input setting, the frame's square here is 0.5 squared, which is 0.25.
        EXPECT_EQ (engine.rmsSum, 0.25) << rate;

        // The single slot is replaced by every frame.
        process (engine, s, 0.2, 0.1);
        // 0.04 is 0.2 squared alone, so the new square replaced 0.25 rather than adding to it.
        EXPECT_DOUBLE_EQ (engine.rmsSum, 0.04) << rate;
    }
}

// Before setFilters every coefficient is still 0, so a b0 / a0 step would be 0 / 0. That first
// frame must give finite output. After 2000 frames of 0.5 with the filtered detector alone, the
// envelope must drop below -10 dB, which shows the frame left no NaN behind.
TEST (Robustness, FramesBeforeTheFiltersAreSetDoNotPoisonTheDetector)
{
    Settings s;
    s.peakRms = 0.0;
    s.threshold = 0.5;
    CompressorEngine engine;

    const auto early = process (engine, s, 0.5, 0.5);
    EXPECT_TRUE (std::isfinite (early.first) && std::isfinite (early.second));

    enginetest::setFilters (engine, s);

    for (int i = 0; i < 2000; ++i)
        process (engine, s, 0.5, 0.5);

    EXPECT_TRUE (stateIsFinite (engine));
    EXPECT_LT (engine.envelopeDb[0][0], -10.0);
}
