#pragma once

#include "pedal/plugin/PedalDefinition.h"

PedalDefinition makeVornhaleDefinition();
