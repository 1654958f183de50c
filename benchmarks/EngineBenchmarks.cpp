// The compressor engine against JUCE's own compressor on the same stereo drum loop at
// 48 kHz, both in double precision, in blocks of 512 frames. JUCE's compressor gets the
// threshold, ratio, attack and release that the plug-in's defaults map to; it has no
// side-chain filters, RMS window, knee or link, so it does less work per frame.
#include "CompressorEngine.h"
#include "demo/DrumLoop.h"

#include "benchmarks/FrameCounters.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>

namespace
{
constexpr double sampleRate = FrameCounters::sampleRate;
constexpr int blockSize = 512;

// The plug-in's default parameter values.
constexpr double hpf = 0.0, lpf = 1.0, chLink = 0.7, peakRms = 0.205;
constexpr double threshold = 0.879, ratio = 0.178, knee = 0.0659, attack = 0.01, release = 0.067;
constexpr double inputValue = 0.5, outputValue = 0.5, dryWet = 1.0;

const drumloop::StereoSignal& drumLoop()
{
    static const auto signal = drumloop::make (sampleRate, 1.0);
    return signal;
}

void tarnwickEngine (benchmark::State& state)
{
    const auto& in = drumLoop();
    const size_t numFrames = in.left.size();
    std::vector<double> outL (numFrames), outR (numFrames);

    CompressorEngine engine;
    engine.reset();

    for (auto _ : state)
    {
        for (size_t start = 0; start < numFrames; start += blockSize)
        {
            // Once per block, as the processor does.
            engine.setHighPass (sampleRate, 10.0 + hpf * 20000.0, 0.8);
            engine.setLowPass (sampleRate, 10.0 + lpf * 20000.0, 0.8);

            const size_t end = std::min (numFrames, start + (size_t) blockSize);

            for (size_t i = start; i < end; ++i)
                engine.processSample (in.left[i], in.right[i], 0.0, 0.0, &outL[i], &outR[i], sampleRate,
                                      inputValue, outputValue, dryWet, threshold, ratio, attack, release,
                                      knee, chLink, peakRms, false, false, false, false, false);
        }

        benchmark::DoNotOptimize (outL.data());
        benchmark::DoNotOptimize (outR.data());
        benchmark::ClobberMemory();
    }

    FrameCounters::set (state, numFrames);
}

void juceCompressor (benchmark::State& state)
{
    const auto& in = drumLoop();
    const size_t numFrames = in.left.size();
    std::vector<double> outL (numFrames), outR (numFrames);

    juce::dsp::Compressor<double> compressor;
    compressor.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });
    compressor.setThreshold (threshold * 50.0 - 50.0);         // -6.05 dB
    compressor.setRatio (ratio * 19.5 + 0.5);                  // 3.971:1
    compressor.setAttack (attack * 50.0 + 0.01);               // 0.51 ms
    compressor.setRelease (release * 1500.0 + 0.1);            // 100.6 ms

    for (auto _ : state)
    {
        for (size_t start = 0; start < numFrames; start += blockSize)
        {
            const size_t length = std::min ((size_t) blockSize, numFrames - start);
            const double* inputs[] = { in.left.data() + start, in.right.data() + start };
            double* outputs[] = { outL.data() + start, outR.data() + start };

            juce::dsp::AudioBlock<const double> inputBlock (inputs, 2, length);
            juce::dsp::AudioBlock<double> outputBlock (outputs, 2, length);
            compressor.process (juce::dsp::ProcessContextNonReplacing<double> (inputBlock, outputBlock));
        }

        benchmark::DoNotOptimize (outL.data());
        benchmark::DoNotOptimize (outR.data());
        benchmark::ClobberMemory();
    }

    FrameCounters::set (state, numFrames);
}
} // namespace

// JUCE's first, so the summary gives the engine's cost as a multiple of it.
BENCHMARK (juceCompressor)->Name ("EngineVsJuce/JuceCompressorDouble")->Unit (benchmark::kMillisecond);
BENCHMARK (tarnwickEngine)->Name ("EngineVsJuce/TarnwickEngine")->Unit (benchmark::kMillisecond);
