#pragma once
// The local date and time of the device, behind an interface so that tests set the date.
#include <string>

namespace platform {

struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    // "YYYY-MM-DDTHH:MM:SS", local time without a zone.
    std::string iso8601() const;
    // YYYYMMDD as one number (20261224), for comparing whole dates.
    int dateNumber() const { return year * 10000 + month * 100 + day; }
};

class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual LocalDateTime now() const = 0;
};

// The system's wall clock in the local time zone.
class SystemLocalClock : public LocalClock {
public:
    LocalDateTime now() const override;
};

// A clock that reads whatever it was last set to (tests, scripted runs).
class FixedLocalClock : public LocalClock {
public:
    explicit FixedLocalClock(LocalDateTime at = {}) : at_(at) {}
    LocalDateTime now() const override { return at_; }
    void set(LocalDateTime at) { at_ = at; }

private:
    LocalDateTime at_;
};

}  // namespace platform
