/*
 * Reduces the games of each sweep row to one Markdown line: the results are split into lengths,
 * waves and scores, which become medians, a maximum and a capped count. Times pass through the
 * same minutes-and-seconds formatter, the cap in the header included.
 */
#include "bench/balance/BalanceTable.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace balance {
namespace {

// The fraction of a second is cut off, not rounded: 125.7 gives "2:05".
std::string clockText(double seconds) {
    char text[32];
    const int whole = static_cast<int>(seconds);
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

}  // namespace

// Sorts its own copy, so the caller's order survives. An even count averages the middle two: 3, 4,
// 6, 9 gives 5.
double medianOf(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printTable(std::ostream& out, const std::vector<TableRow>& rows, double capSeconds) {
    out << "| policy | fps | median game | longest | capped (" << clockText(capSeconds)
        << ") | median waves | median score |\n";
    out << "|---|---|---|---|---|---|---|\n";
    for (const TableRow& row : rows) {
        std::vector<double> lengths, waves, scores;
        int capped = 0;
        for (const GameResult& g : row.games) {
            lengths.push_back(g.seconds);
            waves.push_back(g.waves);
            scores.push_back(g.score);
            capped += g.capped ? 1 : 0;
        }
        char line[256];
        std::snprintf(line, sizeof line, "| %s | %.0f | %s | %s | %d/%zu | %.1f | %.0f |\n", row.policy.c_str(), row.fps,
                      clockText(medianOf(lengths)).c_str(),
                      clockText(*std::max_element(lengths.begin(), lengths.end())).c_str(), capped,
                      row.games.size(), medianOf(waves), medianOf(scores));
        out << line;
    }
}

}  // namespace balance
