#pragma once
// The library's face, part "inspection": the framework's working parts as developer tools
// read them (the game's ad inspector, the house-ad harness): the mediation manager, the
// house-ad module, the network bridge, the event router and the inspector's log. A game's
// play code needs none of them; it goes through the facade (ads/facade/OrbelAds.h).
#include "ads/admob/AdMobBridge.h"
#include "ads/core/AdInspectorLog.h"
#include "ads/core/OrbelAdHandlers.h"
#include "ads/house/OrbelAdModule.h"
#include "ads/manager/OrbelAdManager.h"
