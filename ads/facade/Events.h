#pragma once
// The library's face, part "events": what the framework tells the game. The facade's 26
// events (OrbelAdEvents, each an ordered list of callbacks, AdEvent) and the configuration
// error the facade's constructor throws (InvalidOperationError, whose settingLine names the
// settings asset and field to fix).
#include "ads/core/AdEvent.h"
#include "ads/core/InvalidOperationError.h"
#include "ads/core/OrbelAdEvents.h"
