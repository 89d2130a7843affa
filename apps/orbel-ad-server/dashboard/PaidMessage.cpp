/*
 * Turns paid messages into sums per ad type, source and currency. Parsing takes the whole text or
 * nothing, and add folds each parsed value, times the number of reports that carried it, into a
 * map entry. list copies the entries out in key order.
 */
#include "apps/orbel-ad-server/dashboard/PaidMessage.h"

#include <charconv>
#include <limits>

namespace adserver {
namespace {

constexpr std::string_view kPrefix = "Paid: ";

long long saturatingAdd(long long a, long long b) {
    long long sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // A sum overflows only when both operands have the same sign, so the sign of b picks the
    // limit.
    return b < 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
}

long long saturatingMultiply(long long a, long long b) {
    long long product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    return (a < 0) != (b < 0) ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
}

}  // namespace

std::optional<PaidValue> parsePaidMessage(std::string_view message) {
    if (message.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    const std::string_view rest = message.substr(kPrefix.size());
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view amountText = rest.substr(0, space);
    const std::string_view currency = rest.substr(space + 1);
    if (amountText.empty() || amountText.front() == '+' || currency.empty() ||
        currency.find(' ') != std::string_view::npos) {
        return std::nullopt;
    }
    long long amount = 0;
    const auto [end, error] = std::from_chars(amountText.data(), amountText.data() + amountText.size(), amount);
    // from_chars stops at the first character that is no digit: "12.5" gives 12 with end at the
    // dot, so the end must be checked too. An amount beyond 64 bits is refused through error, not
    // clamped.
    if (error != std::errc() || end != amountText.data() + amountText.size()) return std::nullopt;
    return PaidValue{amount, std::string(currency)};
}

void PaidTotals::add(const std::string& adType, const std::string& adSource, const std::string& message,
                     long long reports) {
    const std::optional<PaidValue> value = parsePaidMessage(message);
    if (!value) return;
    PaidTotal& total = totals_[{adType, adSource, value->currency}];
    total.adType = adType;
    total.adSource = adSource;
    total.currency = value->currency;
    // "Paid: 250 USD" carried by 3 reports adds 750. The product is clamped before the sum, so
    // neither step can wrap.
    total.amount = saturatingAdd(total.amount, saturatingMultiply(value->amount, reports));
    total.reports += reports;
}

std::vector<PaidTotal> PaidTotals::list() const {
    std::vector<PaidTotal> list;
    for (const auto& [key, total] : totals_) list.push_back(total);
    return list;
}

}  // namespace adserver
