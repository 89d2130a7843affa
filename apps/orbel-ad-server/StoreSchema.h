#pragma once
// What both report stores share about their tables.
#include <string>

namespace adserver {

// The version of the report tables this server writes, kept in the table schema_version
// so that a later server can tell what a database holds and migrate it.
constexpr long long kSchemaVersion = 1;

constexpr const char* kSelectAllReports =
    "SELECT id, received, APP_ID, AD_SOURCE, AD_TYPE, AD_ACTION, AD_ID, AD_MESSAGE FROM reports ORDER BY id";

// Records this server's version in a database that has none recorded yet.
inline std::string recordSchemaVersion() {
    return "INSERT INTO schema_version (version) SELECT " + std::to_string(kSchemaVersion) +
           " WHERE NOT EXISTS (SELECT 1 FROM schema_version)";
}

// Empty when a database at `version` (-1 or 0: none recorded yet) can be used.
inline std::string schemaVersionError(long long version) {
    if (version <= kSchemaVersion) return {};
    return "the database holds report tables of version " + std::to_string(version) + "; this server knows version " +
           std::to_string(kSchemaVersion);
}

}  // namespace adserver
