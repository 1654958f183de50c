#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

// Every benchmark here runs at 48 kHz and reports seconds per stereo frame in the
// "per_frame" counter; BenchmarkMain's summary reads it.
namespace FrameCounters
{
    constexpr double sampleRate = 48000.0;

    inline void set (benchmark::State& state, std::size_t framesPerIteration)
    {
        state.SetItemsProcessed ((std::int64_t) state.iterations() * (std::int64_t) framesPerIteration);
        state.counters["per_frame"] = benchmark::Counter ((double) framesPerIteration,
                                                          benchmark::Counter::kIsIterationInvariantRate
                                                              | benchmark::Counter::kInvert);
    }
}
