#pragma once
// Every read the dashboard makes of the stored reports, behind one interface so that each
// report store (SQLite, PostgreSQL) answers it with its own indexed queries. Codes are
// returned as stored (decimal text); naming them is the caller's business.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/orbel-ad-server/ReportStore.h"

namespace adserver {

// Arrival times as stored: UTC, "2026-12-23T02:23:11.123Z", all of one width, so that text
// order is time order (in any collation: the format is fixed). An empty bound is open.
struct TimeRange {
    std::string from;  // inclusive
    std::string to;    // exclusive
};

// Stands for an open upper bound: no stored time reaches it.
constexpr const char* kEndOfTime = "9999-12-31T23:59:59.999Z";

// Which reports a read looks at; an empty field matches every report.
struct ReportFilter {
    TimeRange range;
    std::string appId;
    std::string adType;
    std::string adSource;
    std::string adAction;
};

// The number of reports of one kind.
struct KindCount {
    std::string adType;
    std::string adSource;
    std::string adAction;
    long long reports = 0;
};

// The paid messages of one kind: reports whose message reads "Paid: AMOUNT CURRENCY".
struct PaidTotal {
    std::string adType;
    std::string adSource;
    std::string currency;
    long long amount = 0;  // summed, in the provider's own unit
    long long reports = 0;
};

// Reports of one action that arrived in one minute ("2026-12-23T02:23").
struct MinuteCount {
    std::string minute;
    std::string adAction;
    long long reports = 0;
};

class ReportReader {
public:
    virtual ~ReportReader() = default;

    // Counts per ad type, source and action of the reports in the range (of one app when
    // appId is set).
    virtual std::vector<KindCount> countKinds(const TimeRange& range, const std::string& appId) = 0;
    // The paid messages of those reports, summed per type, source and currency.
    virtual std::vector<PaidTotal> paidTotals(const TimeRange& range, const std::string& appId) = 0;
    // Reports per minute and action, minutes in order.
    virtual std::vector<MinuteCount> perMinute(const TimeRange& range, const std::string& appId) = 0;
    // The newest reports that pass the filter, newest first, at most `limit`.
    virtual std::vector<StoredReport> recent(const ReportFilter& filter, int limit) = 0;
    // Every app id that has sent a report, in text order.
    virtual std::vector<std::string> appIds() = 0;
};

// The readers of the two stores, on connections of their own; each makes the indexes its
// reads need. Throw ReportStoreError when the reports cannot be read.
std::unique_ptr<ReportReader> openSqliteReportReader(const std::string& path);
// `uri`: a libpq connection URI ("postgresql://...").
std::unique_ptr<ReportReader> openPostgresReportReader(const std::string& uri);

}  // namespace adserver
