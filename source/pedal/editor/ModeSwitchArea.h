#pragma once

#include "SkinClickArea.h"

#include <functional>

namespace pedal
{
// The click area over the photographed lever, cut into positionCount equal horizontal bands, the
// top one being position 0. The skin paints the lever itself.
class ModeSwitchArea : public SkinClickArea
{
public:
    ModeSwitchArea() = default;

    std::function<void (int position)> onPositionChosen;
    int positionCount = 3;

private:
    void clicked (const juce::MouseEvent&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeSwitchArea)
};
} // namespace pedal
