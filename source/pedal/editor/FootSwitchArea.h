#pragma once

#include "ControlMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace pedal
{
// An invisible click area over the photographed footswitch. The skin paints what changes (the LED),
// so this only reports completed clicks.
class FootSwitchArea : public juce::Component
{
public:
    FootSwitchArea();
    ~FootSwitchArea() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> onClick;
    ControlMenu menu;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FootSwitchArea)
};
} // namespace pedal
