#pragma once

#include "ControlMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace pedal
{
// An invisible click area over the photographed lever, cut into positionCount equal horizontal
// bands, the top one being position 0. The skin paints the lever itself.
class ModeSwitchArea : public juce::Component
{
public:
    ModeSwitchArea();
    ~ModeSwitchArea() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void (int position)> onPositionChosen;
    int positionCount = 3;
    ControlMenu menu;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeSwitchArea)
};
} // namespace pedal
