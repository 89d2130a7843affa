// The balance tool: scripted players (bench/balance/Policy.h) play the real game headless,
// several seeds each at each frame rate, and the figures are printed as a table. With
// --require-end it fails when a game ran into the cap (a policy that plays for ever).
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>

#include "bench/balance/BalanceTable.h"
#include "bench/balance/PlayedGame.h"

// Plays every chosen policy at every frame rate over a run of seeds, spread across worker threads,
// and prints one table row per policy and rate. The options become a flat list of setups, and
// result slots for all of them exist before the first thread starts. Workers draw setups from a
// shared counter, and the table is built once they have all joined. The exit code is 2 when no
// policy name matches and 1 when a capped game breaks --require-end.
int main(int argc, char** argv) {
    CLI::App cli{"Scripted players sweep the game's balance"};
    int seeds = 8;
    std::vector<double> rates{60, 144};
    std::vector<std::string> only;
    double capMinutes = 30;
    int jobs = 6;
    int firstSeed = 1;
    bool requireEnd = false;
    cli.add_option("--seeds", seeds, "seeds per policy and frame rate (1, 2, ...)")->check(CLI::Range(1, 1000));
    cli.add_option("--fps", rates, "frame rates")->delimiter(',')->check(CLI::Range(1.0, 1000.0));
    cli.add_option("--policies", only, "policy names to play (default: all)")->delimiter(',');
    cli.add_option("--cap-minutes", capMinutes, "game time after which a game is stopped")->check(CLI::Range(0.1, 600.0));
    cli.add_option("--jobs", jobs, "games played side by side")->check(CLI::Range(1, 64));
    cli.add_option("--first-seed", firstSeed, "seed of the first game of each row")->check(CLI::Range(1, 1 << 30));
    cli.add_flag("--require-end", requireEnd, "exit 1 when a game ran into the cap");
    CLI11_PARSE(cli, argc, argv);

    std::vector<balance::Policy> policies;
    for (const balance::Policy& p : balance::standardPolicies()) {
        if (only.empty() || std::find(only.begin(), only.end(), p.name) != only.end()) policies.push_back(p);
    }
    // A name that matches nothing is passed over as long as another one matches.
    if (policies.empty()) {
        std::cerr << "no policy of that name; the policies are:";
        for (const balance::Policy& p : balance::standardPolicies()) std::cerr << " \"" << p.name << "\"";
        std::cerr << "\n";
        return 2;
    }

    std::vector<balance::TableRow> rows;
    std::vector<balance::GameSetup> setups;
    for (const balance::Policy& p : policies) {
        for (double fps : rates) {
            rows.push_back({p.name, fps, std::vector<balance::GameResult>(static_cast<std::size_t>(seeds))});
            // Setups are appended in row order, seeds per row, which the workers' index arithmetic
            // relies on. Each row plays the same seeds.
            for (int s = 0; s < seeds; ++s) setups.push_back({p, static_cast<std::uint64_t>(firstSeed + s), fps, capMinutes * 60});
        }
    }
    std::atomic<std::size_t> nextGame{0};
    auto worker = [&] {
        // The atomic increment hands each index to one worker, so no two write the same slot and
        // no lock is needed. With 8 seeds, setup 19 fills game 3 of row 2.
        for (std::size_t i = nextGame++; i < setups.size(); i = nextGame++) {
            rows[i / static_cast<std::size_t>(seeds)].games[i % static_cast<std::size_t>(seeds)] =
                balance::playGame(setups[i]);
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j) threads.emplace_back(worker);
    for (std::thread& t : threads) t.join();

    // Printed before the cap check, so a failing run still shows its figures.
    balance::printTable(std::cout, rows, capMinutes * 60);
    if (requireEnd) {
        for (const balance::TableRow& row : rows) {
            for (const balance::GameResult& g : row.games) {
                if (g.capped) {
                    std::cerr << "\"" << row.policy << "\" at " << row.fps << " fps ran into the cap\n";
                    return 1;
                }
            }
        }
    }
    return 0;
}
