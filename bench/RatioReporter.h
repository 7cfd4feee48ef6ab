#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Prints as usual and remembers each case's real time, so that a program can
// print each case against its floor measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    // One line per (case, floor) pair that both ran: "label  ratio x".
    void printRatios(const char *heading, const std::vector<std::pair<std::string, std::string>> &pairs)
    {
        std::printf("\n%s\n", heading);
        for (const auto &[measured, floor] : pairs)
            if (seconds.count(measured) && seconds.count(floor) && seconds[floor] > 0)
                std::printf("  %-22s %6.2fx\n", measured.c_str(), seconds[measured] / seconds[floor]);
    }
};
