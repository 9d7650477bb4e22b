#pragma once

#include "SkinClickArea.h"

#include <functional>

namespace pedal
{
// The click area over the photographed footswitch. The skin paints the LED.
class FootSwitchArea : public SkinClickArea
{
public:
    FootSwitchArea() = default;

    std::function<void()> onClick;

private:
    void clicked (const juce::MouseEvent&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FootSwitchArea)
};
} // namespace pedal
