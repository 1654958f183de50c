// The whole processor as a single-precision host drives it: stereo main bus plus the
// stereo side-chain bus, 48 kHz, blocks of 512 frames, default parameters. Besides
// nanoseconds per frame the summary shows the share of one core that one instance
// needs to keep up in real time.
//
// The last case measures 30 s of silence right after a loud, hard-compressed passage:
// the envelopes decay through tiny values there, which must cost no more per frame
// than the loud passage itself.
#include "demo/DrumLoop.h"
#include "processor/MakerWebsite.h"
#include "processor/TarnwickAudioProcessor.h"

#include "benchmarks/FrameCounters.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = FrameCounters::sampleRate;
constexpr int blockSize = 512;
constexpr double loudGain = 4.0;   // +12 dB: the default threshold (-6 dB) compresses hard

const drumloop::StereoSignal& drumLoop()
{
    static const auto signal = drumloop::make (sampleRate, 2.0);
    return signal;
}

template <typename Sample>
struct BenchProcessor
{
    BenchProcessor()
    {
        // No network from a benchmark: the update check meets a closed loopback port.
        MakerWebsite::setAddressForTesting ("http://127.0.0.1:9");
        processor = std::make_unique<TarnwickAudioProcessor>();
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        MakerWebsite::setAddressForTesting ({});
    }

    // Plays `numFrames` of the drum loop at `gain` (0: silence), block by block.
    void play (size_t numFrames, double gain)
    {
        const auto& loop = drumLoop();
        const auto loopLength = loop.left.size();

        for (size_t start = 0; start < numFrames; start += blockSize)
        {
            const auto length = (int) std::min ((size_t) blockSize, numFrames - start);
            buffer.setSize (4, length, false, false, true);

            for (int i = 0; i < length; ++i)
            {
                const auto at = (start + (size_t) i) % loopLength;
                buffer.setSample (0, i, (Sample) (gain * loop.left[at]));
                buffer.setSample (1, i, (Sample) (gain * loop.right[at]));
                buffer.setSample (2, i, Sample());
                buffer.setSample (3, i, Sample());
            }

            processor->processBlock (buffer, midi);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    std::unique_ptr<TarnwickAudioProcessor> processor;
    juce::AudioBuffer<Sample> buffer { 4, blockSize };
    juce::MidiBuffer midi;
};

template <typename Sample>
void playDrumLoop (benchmark::State& state, double gain)
{
    BenchProcessor<Sample> bench;
    const auto numFrames = drumLoop().left.size();
    bench.play (numFrames, gain);   // settles the envelopes

    for (auto _ : state)
        bench.play (numFrames, gain);

    FrameCounters::set (state, numFrames);
    state.counters["gr_hold_db"] = bench.processor->gainReductionHoldDb.load();
}

void floatDrumLoop (benchmark::State& state)   { playDrumLoop<float> (state, 1.0); }
void floatLoud (benchmark::State& state)       { playDrumLoop<float> (state, loudGain); }
void doubleLoud (benchmark::State& state)      { playDrumLoop<double> (state, loudGain); }

void floatSilenceAfterLoud (benchmark::State& state)
{
    BenchProcessor<float> bench;
    const auto loudFrames = drumLoop().left.size();
    const auto silentFrames = (size_t) (30.0 * sampleRate);

    for (auto _ : state)
    {
        state.PauseTiming();
        bench.play (loudFrames, loudGain);
        state.ResumeTiming();

        bench.play (silentFrames, 0.0);
    }

    FrameCounters::set (state, silentFrames);
    state.counters["gr_hold_db"] = bench.processor->gainReductionHoldDb.load();
}
} // namespace

BENCHMARK (floatDrumLoop)->Name ("Processor/FloatDrumLoopDefaults")->Unit (benchmark::kMillisecond);
BENCHMARK (floatLoud)->Name ("Processor/FloatLoudCompressed")->Unit (benchmark::kMillisecond);
BENCHMARK (doubleLoud)->Name ("Processor/DoubleLoudCompressed")->Unit (benchmark::kMillisecond);
BENCHMARK (floatSilenceAfterLoud)->Name ("Processor/Float30sSilenceAfterLoud")->Unit (benchmark::kMillisecond);
