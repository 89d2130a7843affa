/*
 * Subscribes to its own events on construction and prints a line for each one raised.
 */
#include "apps/orbel-house/EventPrinter.h"

#include <utility>

EventPrinter::EventPrinter(Print print) : print_(std::move(print)) {
    // The handlers capture this, so the printer must stay at the same address while they can run.
    for (const auto& [name, event] : plainEvents()) {
        (this->*event).add([this, name = std::string(name)] { print_("event " + name); });
    }
    OnRewardGiveReward.add([this](const std::string& type, double amount) {
        // std::to_string writes six decimals, so an amount of 5 prints as 5.000000.
        print_("event OnRewardGiveReward " + type + " " + std::to_string(amount));
    });
}

void EventPrinter::HideBanner() {
    print_("event HideBanner");
    // The callback is optional; the line is printed even when none is set.
    if (hideBanner) hideBanner();
}
