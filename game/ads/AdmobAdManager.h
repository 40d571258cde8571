#pragma once
#include "engine/core/Behaviour.h"

// Kept in the main scene beside the adapters for the AdMob SDK, which mediation reaches on its own;
// it has no behaviour of its own.
class AdmobAdManager : public engine::Behaviour {};
