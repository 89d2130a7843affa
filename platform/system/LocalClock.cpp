/*
 * Reads the system time as local calendar fields and formats such fields as zero-padded text.
 */
#include "platform/system/LocalClock.h"

#include <cstdio>
#include <ctime>

namespace platform {

std::string LocalDateTime::iso8601() const {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute, second);
    return text;
}

LocalDateTime SystemLocalClock::now() const {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    // tm counts years from 1900 and months from 0: 126 and 11 become 2026 and 12.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace platform
