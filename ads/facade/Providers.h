#pragma once
// The library's face, part "providers": what the code that builds the framework hands it.
// The module factory (ModuleFactory::withHouseAds with the house-ad views the app draws
// with: OrbelHouseAdViews in a real scene, RecordingHouseAdViews to record what would be
// drawn), the network provider's module (AdMobAdModule) and the SDK the app hands it
// (NetworkSdk).
#include "ads/admob/AdMobAdModule.h"
#include "ads/admob/NetworkSdk.h"
#include "ads/house/OrbelHouseAdViews.h"
#include "ads/house/RecordingHouseAdViews.h"
#include "ads/manager/ModuleFactory.h"
