#pragma once

#include "framework/PedalDefinition.h"

PedalDefinition makeVornhaleDefinition();
