/*
 * Keeps running totals under one mutex and renders them as a text page on demand. The counting
 * methods hold the lock for a few additions, while text() holds it for the whole page, so the
 * totals shown belong to one moment. The number of open connections is not kept here; the caller
 * passes it in.
 */
#include "apps/orbel-ad-server/ServerMetrics.h"

#include <cstdio>

namespace adserver {
namespace {

// A label value with the format's three escapes.
std::string labelValue(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\\' || c == '"') escaped += '\\';
        if (c == '\n') {
            escaped += "\\n";
            continue;
        }
        escaped += c;
    }
    return escaped;
}

std::string number(double value) {
    // Nine significant digits keep a bucket bound short: 0.0005 prints as 0.0005.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

void heading(std::string& out, const char* name, const char* type, const char* help) {
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

}  // namespace

void ServerMetrics::countAnswer(const std::string& route, int status) {
    std::lock_guard lock(mutex_);
    // A missing key starts at zero, so a series first appears with its first answer. Each new
    // route adds a permanent entry, which is why routes must be of bounded variety.
    ++answers_[{route, status}];
}

void ServerMetrics::countRefusal(const std::string& kind) {
    std::lock_guard lock(mutex_);
    ++refusals_[kind];
}

void ServerMetrics::countCommit(std::chrono::duration<double> took, std::size_t rows) {
    std::lock_guard lock(mutex_);
    reportsStored_ += rows;
    ++commits_;
    commitSeconds_ += took.count();
    // Buckets are cumulative: a commit of 0.003 s raises those from 0.005 up to 1.0 and leaves the
    // three below. One longer than 1.0 s raises none and shows only in commits_.
    for (std::size_t i = 0; i < kCommitBuckets.size(); ++i) {
        if (took.count() <= kCommitBuckets[i]) ++commitBuckets_[i];
    }
}

std::string ServerMetrics::text(std::size_t openConnections) const {
    std::lock_guard lock(mutex_);
    std::string out;
    heading(out, "orbel_requests_total", "counter", "Requests answered, by route and status.");
    for (const auto& [key, count] : answers_) {
        out += "orbel_requests_total{path=\"" + labelValue(key.first) + "\",status=\"" + std::to_string(key.second) +
               "\"} " + std::to_string(count) + "\n";
    }
    heading(out, "orbel_refusals_total", "counter", "Requests refused by the server's limits, by reason.");
    for (const auto& [kind, count] : refusals_) {
        out += "orbel_refusals_total{reason=\"" + labelValue(kind) + "\"} " + std::to_string(count) + "\n";
    }
    heading(out, "orbel_reports_stored_total", "counter", "Ad reports committed to the report store.");
    out += "orbel_reports_stored_total " + std::to_string(reportsStored_) + "\n";
    heading(out, "orbel_store_commit_seconds", "histogram", "Time of one report store commit.");
    for (std::size_t i = 0; i < kCommitBuckets.size(); ++i) {
        out += "orbel_store_commit_seconds_bucket{le=\"" + number(kCommitBuckets[i]) + "\"} " +
               std::to_string(commitBuckets_[i]) + "\n";
    }
    // Every commit falls under +Inf, so this line must equal the _count line below.
    out += "orbel_store_commit_seconds_bucket{le=\"+Inf\"} " + std::to_string(commits_) + "\n";
    out += "orbel_store_commit_seconds_sum " + number(commitSeconds_) + "\n";
    out += "orbel_store_commit_seconds_count " + std::to_string(commits_) + "\n";
    heading(out, "orbel_connections_open", "gauge", "Client connections open now.");
    out += "orbel_connections_open " + std::to_string(openConnections) + "\n";
    return out;
}

}  // namespace adserver
