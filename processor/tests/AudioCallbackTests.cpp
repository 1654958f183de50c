/*
 * Drives processBlock on a prepared processor and checks it against a fresh CompressorEngine run
 * sample by sample with the same parameter values, comparing output bits exactly. The fixture
 * builds blocks, feeds them through the double or float overload and snapshots the five LED steps.
 * Other tests pin the LED step boundaries, the swap of crossed filter parameters with its host
 * notifications, what Enable off passes and freezes, when hold resets show, and that the float
 * path gives the double path's samples.
 */
#include "ProcessorTestSupport.h"
#include "processor/ParameterAssignment.h"
#include "testsupport/EdgeSamples.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace ProcessorTest;

namespace
{
    // Each test gets a processor already prepared with the default layout; tests that need another
    // layout call prepare again.
    struct PreparedProcessor : ::testing::Test
    {
        // A fatal assertion here only leaves this helper, so callers check the channel count
        // themselves afterwards; prepareToPlay runs again so internal buffers fit the new layout.
        void prepare (const juce::AudioProcessor::BusesLayout& l)
        {
            ASSERT_TRUE (p.setBusesLayout (l));
            p.prepareToPlay (sampleRate, blockSize);
        }

        // Rate and buffer size are set before prepareToPlay so the processor sees them when it
        // prepares.
        void SetUp() override
        {
            p.setRateAndBufferSizeDetails (sampleRate, blockSize);
            p.prepareToPlay (sampleRate, blockSize);
        }

        // The buffer is as wide as the larger of the input and output channel counts, the width
        // processBlock is handed; with the default layout that is four channels, two main and two
        // side chain.
        juce::AudioBuffer<double> block (double amplitude, int numSamples = blockSize)
        {
            juce::AudioBuffer<double> b (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), numSamples);
            fillSignal (b, amplitude);
            return b;
        }

        void process (juce::AudioBuffer<double>& b) { p.processBlock (b, midi); }
        void process (juce::AudioBuffer<float>& b)  { p.processBlock (b, midi); }

        // The order is fixed: input left, input right, output left, output right, gain reduction,
        // so two snapshots compare element by element.
        std::vector<int> steps() const
        {
            return { p.inputLedStepL.load(), p.inputLedStepR.load(), p.outputLedStepL.load(),
                     p.outputLedStepR.load(), p.gainReductionLedStep.load() };
        }

        TarnwickAudioProcessor p;
        juce::MidiBuffer midi;
    };

    // Runs a fresh engine frame by frame as the processor is meant to, with the
    // processor's current parameter values.
    void runReference (CompressorEngine& engine, TarnwickAudioProcessor& p, juce::AudioBuffer<double>& buffer,
                       int numMain, int firstSideChain, int numSideChain)
    {
        // With fewer than two main channels the right pointer aliases the left one, so the engine
        // gets the left sample as both inputs and both of its writes land on the same sample.
        const auto mono = numMain < 2;
        // Normalised filter values map linearly onto 10 to 20010 Hz: 0.4 gives 0.4 * 20000 + 10 =
        // 8010 Hz; both filters use 0.8 as the third argument.
        engine.setHighPass (sampleRate, (double) p.hpfParam->get() * 20000.0 + 10.0, 0.8);
        engine.setLowPass (sampleRate, (double) p.lpfParam->get() * 20000.0 + 10.0, 0.8);

        auto* left = buffer.getWritePointer (0);
        auto* right = mono ? left : buffer.getWritePointer (1);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // With no side-chain channels both keys are 0; with one channel, jmin clamps index 1
            // to 0, so both keys read the same channel.
            auto sideChain = [&] (int which)
            {
                if (numSideChain == 0)
                    return 0.0;

                const auto x = buffer.getSample (firstSideChain + juce::jmin (which, numSideChain - 1), i);
                // Keys smaller than 1e-8 in magnitude are flushed to exactly 0; a key of exactly
                // 1e-8 is kept.
                return std::abs (x) < 1e-8 ? 0.0 : x;
            };

            // Results are written back into the main channels in place, so side-chain channels
            // keep their input values and the next sample's filters and detector see processed
            // state only through the engine.
            engine.processSample (left[i], right[i], sideChain (0), sideChain (1), left + i, right + i, sampleRate,
                                  p.inputParam->get(), p.outputParam->get(), p.dryWetParam->get(),
                                  p.thresholdParam->get(), p.ratioParam->get(), p.attackParam->get(),
                                  p.releaseParam->get(), p.kneeParam->get(), p.chLinkParam->get(),
                                  p.peakRmsParam->get(), p.sideChainParam->get(), p.msParam->get(),
                                  p.autoReleaseParam->get(), p.limitParam->get(), mono);
        }
    }

    // memcmp compares bits, so 0.0 against -0.0 or NaNs with different payloads count as different
    // where == would not; only the first numChannels channels and a's sample count are compared.
    template <typename Sample>
    bool sameBits (const juce::AudioBuffer<Sample>& a, const juce::AudioBuffer<Sample>& b, int numChannels)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (Sample) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }
}

// Each threshold belongs to the step above it: 1e-5 is step 1 while 0.999e-5 is step 0. NaN,
// negative and zero levels read 0, and anything from just above 1.4125 up, infinity included,
// reads the top step 11.
TEST (MeterSteps, ThresholdsAreLowerEdges)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    const struct { double level; int step; } levels[] =
    {
        { nan, 0 }, { -1.0, 0 }, { 0.0, 0 }, { 0.999e-5, 0 }, { 1e-5, 1 }, { 0.00398, 2 }, { 0.5, 7 },
        { 1.0, 9 }, { 1.001, 10 }, { 1.4125, 10 }, { 1.41253, 11 }, { 100.0, 11 }, { inf, 11 }
    };

    for (const auto& c : levels)
        EXPECT_EQ (TarnwickAudioProcessor::levelToLedStep (c.level), c.step) << c.level;

    // A ratio of 1.0 or less, or NaN, means no reduction and step 0; the top step starts between
    // 31.62276 and 31.62277.
    const struct { double ratio; int step; } reductions[] =
    {
        { nan, 0 }, { 0.5, 0 }, { 1.0, 0 }, { 1.1, 1 }, { 1.5, 2 }, { 2.0, 3 }, { 31.62276, 10 }, { 31.62277, 11 },
        { 1000.0, 11 }, { inf, 11 }
    };

    for (const auto& c : reductions)
        EXPECT_EQ (TarnwickAudioProcessor::gainReductionToLedStep (c.ratio), c.step) << c.ratio;
}

// High-pass 0.6 above low-pass 0.4 is crossed, so processing the block swaps the two values.
TEST_F (PreparedProcessor, FiltersAreSwappedWhenHighPassExceedsLowPass)
{
    ParameterAssignment::assign (*p.hpfParam, 0.6f);
    ParameterAssignment::assign (*p.lpfParam, 0.4f);

    HostListener host (p);
    auto b = block (0.3);
    process (b);

    EXPECT_FLOAT_EQ (p.hpfParam->get(), 0.4f);
    EXPECT_FLOAT_EQ (p.lpfParam->get(), 0.6f);

    // Exactly two change notifications, high-pass (index 1) first, then low-pass (index 2), and no
    // begin or end gesture around them.
    ASSERT_EQ (host.changes.size(), 2u);
    EXPECT_EQ (host.changes[0].index, 1);
    EXPECT_FLOAT_EQ (host.changes[0].value, 0.4f);
    EXPECT_EQ (host.changes[1].index, 2);
    EXPECT_FLOAT_EQ (host.changes[1].value, 0.6f);
    EXPECT_EQ (host.gestures, 0);

    // The block's filters already run at 8010 Hz (high-pass) and 12010 Hz (low-pass).
    CompressorEngine expected;
    expected.setHighPass (sampleRate, (double) 0.4f * 20000.0 + 10.0, 0.8);
    expected.setLowPass (sampleRate, (double) 0.6f * 20000.0 + 10.0, 0.8);

    // Coefficients match exactly only if the swap happened before this block's filters were set,
    // not a block later.
    for (int f = 0; f < CompressorEngine::numFilters; ++f)
    {
        EXPECT_EQ (p.engine->b0[f], expected.b0[f]);
        EXPECT_EQ (p.engine->b1[f], expected.b1[f]);
        EXPECT_EQ (p.engine->b2[f], expected.b2[f]);
        EXPECT_EQ (p.engine->a1[f], expected.a1[f]);
        EXPECT_EQ (p.engine->a2[f], expected.a2[f]);
    }

    // The swap happens while Enable is off too.
    ParameterAssignment::assign (*p.enableParam, false);
    // High-pass 0.9 against low-pass 0.6 is crossed again; the swap still runs with the processor
    // bypassed.
    ParameterAssignment::assign (*p.hpfParam, 0.9f);
    process (b);
    EXPECT_FLOAT_EQ (p.hpfParam->get(), 0.6f);
    EXPECT_FLOAT_EQ (p.lpfParam->get(), 0.9f);
}

// Equal values are not crossed: nothing is swapped and the host hears nothing.
TEST_F (PreparedProcessor, EqualFiltersAreLeftAlone)
{
    ParameterAssignment::assign (*p.hpfParam, 0.5f);
    ParameterAssignment::assign (*p.lpfParam, 0.5f);

    HostListener host (p);
    auto b = block (0.3);
    process (b);

    EXPECT_TRUE (host.changes.empty());
    EXPECT_FLOAT_EQ (p.hpfParam->get(), 0.5f);
    EXPECT_FLOAT_EQ (p.lpfParam->get(), 0.5f);
}

// The parameter is the number of side-chain channels, 0, 1 or 2, and indexes the channel sets
// below.
class SideChainChannels : public PreparedProcessor, public ::testing::WithParamInterface<int> {};

TEST_P (SideChainChannels, DetectorHearsTheSideChainBus)
{
    const auto numSideChain = GetParam();
    const juce::AudioChannelSet sets[] = { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::mono(),
                                           juce::AudioChannelSet::stereo() };
    prepare (layout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), sets[numSideChain]));
    // Two main inputs plus the side-chain channels proves the layout was accepted.
    ASSERT_EQ (p.getTotalNumInputChannels(), 2 + numSideChain);

    ParameterAssignment::assign (*p.sideChainParam, true);
    ParameterAssignment::assign (*p.thresholdParam, 0.5f);

    CompressorEngine reference;
    reference.reset();

    // One reference engine serves all three blocks, so the processor has to carry its filter and
    // detector state across blocks just as the reference does.
    for (int blockIndex = 0; blockIndex < 3; ++blockIndex)
    {
        juce::AudioBuffer<double> b (2 + numSideChain, blockSize);
        fillSignal (b, 0.2 + 0.3 * blockIndex, 1);

        for (int ch = 2; ch < b.getNumChannels(); ++ch)   // a loud key with tiny values in it
            for (int i = 0; i < blockSize; ++i)
                b.setSample (ch, i, (i % 7 == 0) ? 0.5e-8 : 0.9 * std::sin (0.01 * i * (ch + 1)));

        juce::AudioBuffer<double> expected (b);
        runReference (reference, p, expected, 2, 2, numSideChain);

        process (b);
        // Only the two main channels are compared; the reference leaves side-chain channels as
        // they came in.
        ASSERT_TRUE (sameBits (b, expected, 2)) << "block " << blockIndex;
    }

    // With the side chain on, the gain-reduction meter follows the engine.
    const auto reduction = std::pow (10.0, reference.gainReductionDb / 20.0);
    EXPECT_EQ (p.gainReductionLedStep.load(), TarnwickAudioProcessor::gainReductionToLedStep (reduction));
    EXPECT_GE (p.gainReductionHold.load(), reduction);
}

INSTANTIATE_TEST_SUITE_P (ZeroOneOrTwo, SideChainChannels, ::testing::Values (0, 1, 2));

// With mid/side on and a low threshold, four channels go in; all four must come back as the
// reference leaves them, side chain included.
TEST_F (PreparedProcessor, StereoBlocksRunTheEngineInPlaceAndMeterThePeaks)
{
    ParameterAssignment::assign (*p.msParam, true);
    ParameterAssignment::assign (*p.thresholdParam, 0.4f);
    ParameterAssignment::assign (*p.inputParam, 0.6f);

    CompressorEngine reference;
    reference.reset();

    for (int blockIndex = 0; blockIndex < 3; ++blockIndex)
    {
        auto b = block (0.8);
        // Input 0.6 maps to 0.6 * 40 - 20 = 4 dB, about 1.585 times; input peaks are measured
        // after this gain.
        const auto gIn = std::pow (10.0, ((double) 0.6f * 40.0 - 20.0) / 20.0);
        const auto inL = b.getMagnitude (0, 0, blockSize) * gIn;
        const auto inR = b.getMagnitude (1, 0, blockSize) * gIn;

        juce::AudioBuffer<double> expected (b);
        runReference (reference, p, expected, 2, 2, 2);

        process (b);
        ASSERT_TRUE (sameBits (b, expected, 4));

        EXPECT_EQ (p.inputPeakL, inL);
        EXPECT_EQ (p.inputPeakR, inR);
        EXPECT_EQ (p.outputPeakL, b.getMagnitude (0, 0, blockSize));
        EXPECT_EQ (p.outputPeakR, b.getMagnitude (1, 0, blockSize));
        EXPECT_EQ (p.inputLedStepL.load(), TarnwickAudioProcessor::levelToLedStep (inL));
        EXPECT_EQ (p.outputLedStepR.load(), TarnwickAudioProcessor::levelToLedStep (p.outputPeakR));
        // The input hold readout is the dB value of the louder channel's peak for this block.
        EXPECT_DOUBLE_EQ (p.inputPeakHoldDb.load(), 20.0 * std::log10 (std::fmax (inL, inR)));
    }
}

TEST_F (PreparedProcessor, MonoLayoutFeedsTheLeftSampleToBothEngineInputs)
{
    // Mono main bus with a stereo side chain at channels 1 and 2, three input channels in all.
    prepare (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo()));
    ASSERT_EQ (p.getTotalNumInputChannels(), 3);

    ParameterAssignment::assign (*p.thresholdParam, 0.4f);
    CompressorEngine reference;
    reference.reset();

    auto b = block (0.9);
    juce::AudioBuffer<double> expected (b);
    runReference (reference, p, expected, 1, 1, 2);
    process (b);

    EXPECT_TRUE (sameBits (b, expected, 3));
    EXPECT_GT (p.inputPeakL, 0.0);
    // With one main channel the right input and output peaks and LEDs stay at zero.
    EXPECT_EQ (p.inputPeakR, 0.0);
    EXPECT_EQ (p.outputPeakR, 0.0);
    EXPECT_EQ (p.inputLedStepR.load(), 0);
    EXPECT_EQ (p.outputLedStepR.load(), 0);
}

// 0.5e-8 reads as silence while 1e-8 is kept as it is, so the input peak uses the same flush as
// the side-chain keys.
TEST_F (PreparedProcessor, TinyInputPeaksReadAsSilence)
{
    auto b = block (0.0);
    b.setSample (0, 10, 0.5e-8);
    b.setSample (1, 10, 1e-8);
    process (b);

    EXPECT_EQ (p.inputPeakL, 0.0);
    EXPECT_EQ (p.inputPeakR, 1e-8);
    EXPECT_EQ (p.inputLedStepL.load(), 0);
}

TEST_F (PreparedProcessor, ZeroSampleBlockClearsThePeaksAndKeepsTheHolds)
{
    auto loud = block (0.9);
    process (loud);
    const auto holds = std::vector<double> { p.inputPeakHold, p.outputPeakHold, p.gainReductionHold, p.gainReductionHoldDb };

    // A block of four channels and no samples clears the peaks and all LED steps but leaves every
    // hold as the loud block left it.
    juce::AudioBuffer<double> empty (4, 0);
    process (empty);

    EXPECT_EQ (steps(), (std::vector<int> { 0, 0, 0, 0, 0 }));
    EXPECT_EQ (p.inputPeakL + p.inputPeakR + p.outputPeakL + p.outputPeakR, 0.0);
    EXPECT_EQ (holds, (std::vector<double> { p.inputPeakHold, p.outputPeakHold, p.gainReductionHold, p.gainReductionHoldDb }));
}

TEST_F (PreparedProcessor, SilentBlockShowsNoGainReductionAndKeepsItsHold)
{
    ParameterAssignment::assign (*p.thresholdParam, 0.2f);
    auto loud = block (0.9);
    process (loud);
    const auto hold = p.gainReductionHold.load();
    const auto holdDb = p.gainReductionHoldDb.load();
    // A hold above 1.0 shows the loud block was compressed at threshold 0.2 before silence is
    // tested.
    ASSERT_GT (hold, 1.0);

    auto silence = block (0.0);
    process (silence);

    EXPECT_EQ (p.gainReductionLedStep.load(), 0);
    EXPECT_EQ (p.gainReductionHold.load(), hold);
    EXPECT_EQ (p.gainReductionHoldDb.load(), holdDb);
}

// The output knob is make-up gain, not compression: the peak ratio takes it out again.
TEST_F (PreparedProcessor, OutputGainIsNotShownAsGainReduction)
{
    ParameterAssignment::assign (*p.thresholdParam, 1.0f);   // 0 dB: nothing is compressed

    // For each output setting the hold is reset so it shows only this block's reduction, which
    // must stay at a ratio of 1 (0 dB).
    for (auto output : { 0.0f, 1.0f })   // -20 dB and +20 dB
    {
        ParameterAssignment::assign (*p.outputParam, output);
        p.resetGainReductionHold();

        auto b = block (0.1);
        process (b);

        EXPECT_EQ (p.gainReductionLedStep.load(), 0) << output;
        EXPECT_NEAR (p.gainReductionHold.load(), 1.0, 1e-12) << output;
        EXPECT_NEAR (p.gainReductionHoldDb.load(), 0.0, 1e-10) << output;
    }
}

TEST_F (PreparedProcessor, OutputFlushedToZeroShowsFullGainReduction)
{
    // +20 dB in, -20 dB out: 5e-9 in shows as 5e-8, and 5e-9 out is flushed to 0.
    ParameterAssignment::assign (*p.inputParam, 1.0f);
    ParameterAssignment::assign (*p.outputParam, 0.0f);

    auto b = block (0.0);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (ch, i, 5e-9);

    process (b);

    ASSERT_GT (p.inputPeakL, 0.0);
    ASSERT_EQ (p.outputPeakL, 0.0);
    EXPECT_EQ (p.gainReductionLedStep.load(), 11);
    // The input peak over an output of 0 gives an infinite ratio: top step, infinite hold and
    // readout.
    EXPECT_EQ (p.gainReductionHold.load(), std::numeric_limits<double>::infinity());
    EXPECT_EQ (p.gainReductionHoldDb.load(), std::numeric_limits<double>::infinity());

    p.resetGainReductionHold();
    EXPECT_EQ (p.gainReductionHold.load(), 1.0);
}

// Enable off returns both double and float buffers bit for bit, leaves LED steps and the output
// hold as the last enabled block set them, yet still updates input peaks.
TEST_F (PreparedProcessor, EnableOffPassesAudioUntouchedAndFreezesTheMeters)
{
    auto loud = block (0.9);
    process (loud);
    const auto meterSteps = steps();
    const auto outputHold = p.outputPeakHold.load();

    ParameterAssignment::assign (*p.enableParam, false);

    juce::AudioBuffer<double> d (4, blockSize);
    fillSignal (d, 0.7, 3);
    const juce::AudioBuffer<double> dIn (d);
    process (d);
    EXPECT_TRUE (sameBits (d, dIn, 4));

    juce::AudioBuffer<float> f (4, blockSize);
    fillSignal (f, 0.7, 5);
    const juce::AudioBuffer<float> fIn (f);
    process (f);

    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ (std::memcmp (f.getReadPointer (ch), fIn.getReadPointer (ch), sizeof (float) * blockSize), 0);

    EXPECT_EQ (steps(), meterSteps);
    EXPECT_EQ (p.outputPeakHold.load(), outputHold);
    EXPECT_EQ (p.inputPeakL, (double) fIn.getMagnitude (0, 0, blockSize));   // input peaks still follow
}

// Bypass must not flush subnormals or change the sign of zeros.
TEST_F (PreparedProcessor, EnableOffReturnsSubnormalZeroAndNormalSamplesBitForBit)
{
    ParameterAssignment::assign (*p.enableParam, false);

    juce::AudioBuffer<float> f (4, blockSize);
    EdgeSamples::fillWithSubnormalsZerosAndNormals (f);
    const juce::AudioBuffer<float> fIn (f);
    process (f);
    EXPECT_TRUE (sameBits (f, fIn, 4));
}

TEST_F (PreparedProcessor, HoldResetsTakeEffectAtTheNextEnabledBlock)
{
    auto loud = block (0.9);
    process (loud);
    const auto inputDb = p.inputPeakHoldDb.load();

    p.resetInputPeakHold();
    p.resetOutputPeakHold();
    p.resetGainReductionHold();

    // Resets set input and output holds to 1e-7 and the gain-reduction hold to 1.0 at once.
    EXPECT_EQ (p.inputPeakHold.load(), 1e-7);
    EXPECT_EQ (p.outputPeakHold.load(), 1e-7);
    EXPECT_EQ (p.gainReductionHold.load(), 1.0);
    EXPECT_EQ (p.inputPeakHoldDb.load(), inputDb);   // the readout waits for the next block

    auto quiet = block (0.01);
    process (quiet);
    EXPECT_DOUBLE_EQ (p.inputPeakHoldDb.load(), 20.0 * std::log10 (std::fmax (p.inputPeakL, p.inputPeakR)));
    EXPECT_LT (p.inputPeakHoldDb.load(), inputDb);

    p.resetInputPeakHold();
    auto silence = block (0.0);
    process (silence);
    EXPECT_DOUBLE_EQ (p.inputPeakHoldDb.load(), -99.9);   // 1e-7 is -140 dB, floored
    EXPECT_EQ (p.inputPeakHold.load(), 1e-7);
}

// Re-preparing at another rate and block size keeps LED steps and holds.
TEST_F (PreparedProcessor, PrepareToPlayKeepsTheMeters)
{
    auto loud = block (0.9);
    process (loud);
    const auto meterSteps = steps();
    const auto hold = p.inputPeakHold.load();

    p.prepareToPlay (44100.0, 256);

    EXPECT_EQ (steps(), meterSteps);
    EXPECT_EQ (p.inputPeakHold.load(), hold);
}

// The float path converts into a buffer kept by the processor; its output must be the
// double path's, bit for bit, whatever the block sizes, including blocks larger than
// announced and buffers flagged as cleared.
TEST (SinglePrecision, MatchesTheDoublePathBitForBit)
{
    TarnwickAudioProcessor viaFloat, viaDouble;
    juce::MidiBuffer midi;

    for (auto* p : { &viaFloat, &viaDouble })
    {
        p->setRateAndBufferSizeDetails (sampleRate, blockSize);
        p->prepareToPlay (sampleRate, blockSize);
        ParameterAssignment::assign (*p->thresholdParam, 0.3f);
    }

    // Sizes include an empty block, a 17-sample one and 1500, which exceeds the announced size;
    // block 3 is cleared, so its buffer is flagged as clear.
    const int sizes[] = { 512, 17, 0, 512, 1500, 64, 512 };
    int blockIndex = 0;

    for (auto n : sizes)
    {
        juce::AudioBuffer<float> f (4, n);
        fillSignal (f, 0.9, blockIndex + 1);

        if (blockIndex == 3)
            f.clear();

        juce::AudioBuffer<double> d;
        // makeCopyOf converts the float samples into a double buffer, so both processors start
        // from the same values.
        d.makeCopyOf (f);

        viaFloat.processBlock (f, midi);
        viaDouble.processBlock (d, midi);

        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (f.getSample (ch, i), (float) d.getSample (ch, i)) << "block " << blockIndex << " channel " << ch;

        EXPECT_EQ (viaFloat.outputLedStepL.load(), viaDouble.outputLedStepL.load());
        ++blockIndex;
    }
}
