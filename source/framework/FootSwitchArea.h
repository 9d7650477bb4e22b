#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// An invisible click area over the photographed footswitch. The skin paints what changes (the LED),
// so this only reports completed clicks.
class FootSwitchArea : public juce::Component
{
public:
    FootSwitchArea();
    ~FootSwitchArea() override;

    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> onClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FootSwitchArea)
};
