// Runs every registered benchmark, then prints a summary: for each benchmark that
// reports a "per_frame" counter (seconds per stereo frame), the median nanoseconds per
// frame over its repetitions, grouped by the name before the first '/', each with its
// ratio to the group's first and the share of one core it takes to keep up with
// 48 kHz in real time.
#include "benchmarks/FrameCounters.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    SummaryReporter()
        : ConsoleReporter (isatty (STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    {
    }

    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            // With --benchmark_report_aggregates_only only the aggregates arrive; adding
            // the median to the repetitions' values leaves their median unchanged.
            const bool usable = run.run_type == Run::RT_Iteration || run.aggregate_name == "median";

            if (run.error_occurred || ! usable)
                continue;

            const auto counter = run.counters.find ("per_frame");

            if (counter != run.counters.end())
                samplesOf (run.run_name.str()).push_back (counter->second.value * 1.0e9);
        }

        ConsoleReporter::ReportRuns (runs);
    }

    void printSummary() const
    {
        if (results.empty())
            return;

        std::printf ("\nNanoseconds per stereo frame, median of the repetitions"
                     " (ratio to the first of each group; share of one core in real time):\n");
        std::string group;
        double groupReference = 0.0;

        for (const auto& [name, samples] : results)
        {
            const double ns = median (samples);
            const auto thisGroup = name.substr (0, name.find ('/'));

            if (thisGroup != group || groupReference <= 0.0)
            {
                group = thisGroup;
                groupReference = ns;
            }

            const double coreShare = ns * 1.0e-9 * FrameCounters::sampleRate * 100.0;
            std::printf ("  %-48s %10.2f ns   x%.3f   %6.2f %% of a core\n", name.c_str(), ns, ns / groupReference, coreShare);
        }
    }

private:
    std::vector<double>& samplesOf (const std::string& name)
    {
        for (auto& entry : results)
            if (entry.first == name)
                return entry.second;

        results.push_back ({ name, {} });
        return results.back().second;
    }

    static double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }

    std::vector<std::pair<std::string, std::vector<double>>> results;   // in the order the benchmarks ran
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
