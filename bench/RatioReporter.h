#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Prints as usual and remembers each case's real time (the median, when the
// cases run with repetitions), so that a program can print each case against
// its floor measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> seconds;
    std::map<std::string, double> cpuSeconds;
    std::map<std::string, std::map<std::string, double>> counters;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // A case that failed has no figure to set against anything.
            if (run.error_occurred)
                continue;
            // Run with repetitions, a case stands for the median of them.
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "median")
                continue;
            const std::string name = aggregate ? run.run_name.str() : run.benchmark_name();
            seconds[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            cpuSeconds[name] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto &[counterName, counter] : run.counters)
                counters[name][counterName] = counter.value;
        }
    }

    // A case's target, in milliseconds of real time, of processor time
    // ("cpu") or of one of its counters (named, and in milliseconds): one line per case that ran,
    // "label  measured  target  ratio x".
    struct Target
    {
        std::string benchmark;
        std::string counter;  // empty: the real time; "cpu": the processor time
        double ms;
    };
    void printTargets(const char *heading, const std::vector<Target> &targets)
    {
        std::printf("\n%s\n", heading);
        for (const Target &t : targets) {
            double ms = -1;
            if (t.counter.empty() && seconds.count(t.benchmark))
                ms = seconds[t.benchmark] * 1e3;
            else if (t.counter == "cpu" && cpuSeconds.count(t.benchmark))
                ms = cpuSeconds[t.benchmark] * 1e3;
            else if (!t.counter.empty() && counters[t.benchmark].count(t.counter))
                ms = counters[t.benchmark][t.counter];
            if (ms < 0)
                continue;
            const std::string label = t.counter.empty() ? t.benchmark : t.benchmark + " " + t.counter;
            std::printf("  %-44s %8.1f ms  target %6.1f ms  %5.2fx\n", label.c_str(), ms, t.ms, ms / t.ms);
        }
    }

    // One line per (case, floor) pair that both ran: "label  ratio x".
    void printRatios(const char *heading, const std::vector<std::pair<std::string, std::string>> &pairs)
    {
        std::printf("\n%s\n", heading);
        for (const auto &[measured, floor] : pairs)
            if (seconds.count(measured) && seconds.count(floor) && seconds[floor] > 0)
                std::printf("  %-28s %6.2fx\n", measured.c_str(), seconds[measured] / seconds[floor]);
    }
};
