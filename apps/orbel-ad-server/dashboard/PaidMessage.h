#pragma once
// Paid reports carry their value in the message: "Paid: " + amount + " " + currency, as the
// framework's event router writes it. Every store sums them the same way.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "apps/orbel-ad-server/dashboard/ReportReader.h"

namespace adserver {

struct PaidValue {
    long long amount = 0;
    std::string currency;
};

// The amount (a 64-bit decimal integer, optional minus) and the currency (non-empty, no
// space) of a paid message; nothing for any other text.
std::optional<PaidValue> parsePaidMessage(std::string_view message);

// Adds up paid messages per ad type, source and currency. Messages that are not paid
// messages are left out; a sum that would overflow stays at the largest value.
class PaidTotals {
public:
    void add(const std::string& adType, const std::string& adSource, const std::string& message, long long reports);
    std::vector<PaidTotal> list() const;

private:
    std::map<std::tuple<std::string, std::string, std::string>, PaidTotal> totals_;
};

}  // namespace adserver
