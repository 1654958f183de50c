/*
 * Exercises computeGain alone, without the filters or the RMS window. The detector levels detL and
 * detR set a target change. Attack and release smooth it in envelopeDb[channel][pass], and the
 * outputs are inL and inR scaled by that gain. Timing tests count calls at 48 kHz against a settle
 * to 1 % of the remaining distance.
 */
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using enginetest::dbToGain;

namespace
{
// Times this short give coefficients of exactly 0 at audio rates, so the envelope
// lands on its target in one call and shows the static curve directly.
constexpr double instantMs = 0.0001;

// By default the call uses pass 0, a -20 dB threshold, a 4:1 hard knee, no link and the detector
// arguments.
struct GainCall
{
    int pass = 0;
    double inL = 1.0, inR = 1.0;
    double detL = 0.0, detR = 0.0;
    double sampleRate = 48000.0;
    double attackMs = instantMs, releaseMs = instantMs;
    double thresholdDb = -20.0, ratio = 4.0, kneeDb = 0.0, link = 0.0;
    bool useDetector = true;
};

// Returns the two values computeGain writes, each starting at 0.
std::pair<double, double> run (CompressorEngine& engine, const GainCall& c)
{
    double outL = 0.0, outR = 0.0;
    engine.computeGain (c.pass, c.inL, c.inR, c.detL, c.detR, &outL, &outR, c.sampleRate,
                        c.attackMs, c.releaseMs, c.thresholdDb, c.ratio, c.kneeDb, c.link,
                        c.useDetector);
    return { outL, outR };
}

struct CurveCase
{
    const char* name;
    double thresholdDb, ratio, kneeDb, levelDb, expectedChangeDb;
};

// Above the threshold the change is (level - T) * (1 / R - 1), so -10 dB gives 10 * -0.75 = -7.5.
// The knee spans T - K to T + K, with change (1 / R - 1) * (level - T + K)^2 / (4K). For example,
// -25 dB gives -0.75 * 25 / 40 = -0.46875, and at the upper edge -0.75 * 400 / 40 = -7.5, which
// meets the ratio line. A ratio of 0.5 makes the factor +1, so levels are raised.
const CurveCase curveCases[] = {
    { "hardKneeAboveThreshold", -20.0, 4.0, 0.0, -10.0, -7.5 },
    { "hardKneeExactlyAtThreshold", -20.0, 4.0, 0.0, -20.0, 0.0 },
    { "hardKneeBelowThreshold", -20.0, 4.0, 0.0, -40.0, 0.0 },
    { "softKneeLowerEdge", -20.0, 4.0, 10.0, -30.0, 0.0 },
    { "softKneeQuarter", -20.0, 4.0, 10.0, -25.0, -0.46875 },
    { "softKneeAtThreshold", -20.0, 4.0, 10.0, -20.0, -1.875 },
    { "softKneeUpperEdgeMeetsRatioLine", -20.0, 4.0, 10.0, -10.0, -7.5 },
    { "softKneeAboveKneeOnRatioLine", -20.0, 4.0, 10.0, -5.0, -11.25 },
    { "ratioOneLeavesLevel", -20.0, 1.0, 10.0, -12.0, 0.0 },
    { "ratioHalfRaisesLevel", -20.0, 0.5, 0.0, -10.0, 10.0 },
    { "ratioHalfInsideKneeRaisesSmoothly", -20.0, 0.5, 10.0, -25.0, 0.625 },
};

void PrintTo (const CurveCase& c, std::ostream* os) { *os << c.name; }

class StaticCurve : public ::testing::TestWithParam<CurveCase> {};
} // namespace

TEST_P (StaticCurve, GainChangeFollowsThresholdRatioAndKnee)
{
    const auto& c = GetParam();
    CompressorEngine engine;

    GainCall call;
    call.thresholdDb = c.thresholdDb;
    call.ratio = c.ratio;
    call.kneeDb = c.kneeDb;
    // The detector carries the level. The inputs are set apart from it to show that the gain
    // scales the inputs.
    call.detL = call.detR = dbToGain (c.levelDb);
    call.inL = 0.5;
    call.inR = -0.25;

    const auto out = run (engine, call);

    EXPECT_NEAR (engine.envelopeDb[0][0], c.expectedChangeDb, 1e-9);
    EXPECT_NEAR (engine.envelopeDb[1][0], c.expectedChangeDb, 1e-9);
    EXPECT_NEAR (engine.gainReductionDb, -c.expectedChangeDb, 1e-9);
    // The gain scales the input samples, not the detector.
    EXPECT_NEAR (out.first, 0.5 * dbToGain (c.expectedChangeDb), 1e-12);
    EXPECT_NEAR (out.second, -0.25 * dbToGain (c.expectedChangeDb), 1e-12);
}

INSTANTIATE_TEST_SUITE_P (Cases, StaticCurve, ::testing::ValuesIn (curveCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// 10 ms at 48 kHz is 480 calls. The coefficient c = exp(ln 0.01 / 480) is about 0.9904518, so one
// call leaves a fraction c of the distance and 480 calls leave c^480 = 0.01.
TEST (GainComputer, AttackOf10MsLeavesOnePercentAfter480Calls)
{
    CompressorEngine engine;
    GainCall call;
    call.attackMs = 10.0;
    call.releaseMs = 100.0;
    call.detL = call.detR = dbToGain (-10.0);   // target -7.5 dB

    run (engine, call);
    EXPECT_NEAR ((engine.envelopeDb[0][0] + 7.5) / 7.5, 0.9904518, 1e-7);

    for (int i = 1; i < 480; ++i)
        run (engine, call);

    EXPECT_NEAR ((engine.envelopeDb[0][0] + 7.5) / 7.5, 0.01, 1e-9);
    EXPECT_NEAR ((engine.envelopeDb[1][0] + 7.5) / 7.5, 0.01, 1e-9);
}

// 0.0001 ms is under 0.005 samples, so ln 0.01 divided by it is below -900. exp of that underflows
// to exactly 0, and the envelope must equal -7.5 exactly.
TEST (GainComputer, TinyAttackReachesFallingTargetInOneCall)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        CompressorEngine engine;
        GainCall call;
        call.sampleRate = rate;
        call.attackMs = instantMs;
        call.releaseMs = 500.0;
        call.detL = call.detR = dbToGain (-10.0);

        run (engine, call);
        EXPECT_EQ (engine.envelopeDb[0][0], -7.5) << rate;
        EXPECT_EQ (engine.envelopeDb[1][0], -7.5) << rate;
    }
}

TEST (GainComputer, LinkBlendsTowardsTheLargerReduction)
{
    struct Case { double link, target0, target1; };

    // Channel 0 needs -6 dB (2:1, 12 dB over a -20 dB threshold), channel 1 nothing.
    for (const auto& c : { Case { 1.0, -6.0, -6.0 }, Case { 0.5, -6.0, -3.0 }, Case { 0.0, -6.0, 0.0 } })
    {
        CompressorEngine engine;
        GainCall call;
        call.ratio = 2.0;
        call.link = c.link;
        call.detL = dbToGain (-8.0);
        call.detR = dbToGain (-30.0);

        run (engine, call);
        EXPECT_NEAR (engine.envelopeDb[0][0], c.target0, 1e-9) << c.link;
        EXPECT_NEAR (engine.envelopeDb[1][0], c.target1, 1e-9) << c.link;
        EXPECT_NEAR (engine.gainReductionDb, 6.0, 1e-9) << c.link;
    }
}

// With a ratio of 0.5, a level 10 dB over the threshold targets +10 dB. 50 ms is 2400 calls,
// leaving 1 %, so the meter reads -9.9. 48000 more calls shrink the rest far below 1e-9.
TEST (GainComputer, UpwardRatioSettlesToNegativeReductionThroughRelease)
{
    CompressorEngine engine;
    GainCall call;
    call.ratio = 0.5;
    call.attackMs = 10.0;
    call.releaseMs = 50.0;
    call.detL = call.detR = dbToGain (-10.0);

    // A growing boost moves with the release time: after 50 ms 1 % of the way is left.
    for (int i = 0; i < 2400; ++i)
        run (engine, call);

    EXPECT_NEAR (engine.gainReductionDb, -10.0 * 0.99, 1e-9);

    for (int i = 0; i < 48000; ++i)
        run (engine, call);

    EXPECT_NEAR (engine.gainReductionDb, -10.0, 1e-9);
}

TEST (GainComputer, PassesKeepSeparateEnvelopes)
{
    CompressorEngine engine;
    GainCall compressor;
    compressor.detL = compressor.detR = dbToGain (-10.0);
    run (engine, compressor);

    // An input of 2.0 is about +6.02 dB. With a 0 dB threshold and a ratio of 1000, the target is
    // about -6.015 dB, taken from the inputs because the detector is off.
    GainCall limiter;
    limiter.pass = 1;
    limiter.inL = limiter.inR = 2.0;
    limiter.thresholdDb = 0.0;
    limiter.ratio = 1000.0;
    limiter.useDetector = false;
    run (engine, limiter);

    EXPECT_EQ (engine.envelopeDb[0][0], -7.5);
    EXPECT_EQ (engine.envelopeDb[1][0], -7.5);
    EXPECT_LT (engine.envelopeDb[0][1], -6.0);
    // The meter reports the latest pass, the limiter's 6.015 dB, not the compressor's larger 7.5
    // dB.
    EXPECT_NEAR (engine.gainReductionDb, -engine.envelopeDb[0][1], 1e-12);
    EXPECT_GT (engine.gainReductionDb, 6.0);
}

TEST (GainComputer, DetectorArgumentsIgnoredWithoutDetector)
{
    CompressorEngine quiet, loud;
    GainCall call;
    call.useDetector = false;
    call.inL = 0.9;
    call.inR = 0.1;
    call.attackMs = 1.0;
    call.releaseMs = 10.0;

    // Two engines are fed detector values of 0 and of plus or minus 1000. Their outputs must match
    // on every call, so with the detector off the levels come from inL and inR.
    for (int i = 0; i < 100; ++i)
    {
        call.detL = call.detR = 0.0;
        const auto a = run (quiet, call);
        call.detL = 1000.0;
        call.detR = -1000.0;
        const auto b = run (loud, call);

        ASSERT_EQ (a, b);
    }

    // 0.9 is about -0.9 dB, above the -20 dB threshold, so the gain does fall.
    EXPECT_LT (quiet.envelopeDb[0][0], 0.0);
}

TEST (GainComputer, SilenceReleasesTowardsUnity)
{
    CompressorEngine engine;
    engine.envelopeDb[0][0] = engine.envelopeDb[1][0] = -12.0;

    GainCall call;
    call.useDetector = false;
    call.inL = call.inR = 0.0;
    call.attackMs = 1.0;
    call.releaseMs = 10.0;

    const auto out = run (engine, call);

    // One release step from -12 dB towards 0 dB.
    const double releaseCoeff = std::exp (std::log (0.01) / 480.0);
    EXPECT_NEAR (engine.envelopeDb[0][0], -12.0 * releaseCoeff, 1e-12);
    EXPECT_NEAR (engine.envelopeDb[1][0], -12.0 * releaseCoeff, 1e-12);
    EXPECT_EQ (out.first, 0.0);
    EXPECT_EQ (out.second, 0.0);
}
