// Runs every registered benchmark, then prints a summary: for each benchmark that
// reports a "per_frame" counter (seconds per stereo frame), the nanoseconds per frame,
// grouped by the name before the first '/', each with its ratio to the group's first.
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;

            const auto counter = run.counters.find ("per_frame");

            if (counter == run.counters.end())
                continue;

            const auto name = run.benchmark_name();
            auto& entry = findOrAdd (name);
            entry.second.first += counter->second.value * 1.0e9;
            entry.second.second += 1;
        }

        ConsoleReporter::ReportRuns (runs);
    }

    void printSummary() const
    {
        if (results.empty())
            return;

        std::printf ("\nNanoseconds per stereo frame (ratio to the first of each group):\n");
        std::string group;
        double groupReference = 0.0;

        for (const auto& [name, sumAndCount] : results)
        {
            const double ns = sumAndCount.first / sumAndCount.second;
            const auto thisGroup = name.substr (0, name.find ('/'));

            if (thisGroup != group || groupReference <= 0.0)
            {
                group = thisGroup;
                groupReference = ns;
            }

            std::printf ("  %-48s %10.2f ns   x%.3f\n", name.c_str(), ns, ns / groupReference);
        }
    }

private:
    using Entry = std::pair<std::string, std::pair<double, int>>;

    Entry& findOrAdd (const std::string& name)
    {
        for (auto& entry : results)
            if (entry.first == name)
                return entry;

        results.push_back ({ name, { 0.0, 0 } });
        return results.back();
    }

    std::vector<Entry> results;   // in the order the benchmarks ran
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
