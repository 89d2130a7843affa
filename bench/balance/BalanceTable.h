#pragma once
// The figures of a sweep: per policy and frame rate, the median and longest game, the
// median waves and score over the seeds, and how many games ran into the cap.
#include <iosfwd>
#include <string>
#include <vector>

#include "bench/balance/PlayedGame.h"

namespace balance {

struct TableRow {
    std::string policy;
    double fps = 0;
    std::vector<GameResult> games;  // one per seed
};

double medianOf(std::vector<double> values);

// A Markdown table, one line per row.
void printTable(std::ostream& out, const std::vector<TableRow>& rows, double capSeconds);

}  // namespace balance
