#pragma once

#include "ControlMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace pedal
{
// An invisible click area over a photographed control; the skin paints what changes. It reports
// the clicks completed over it, and a right-click opens the control's menu while one is offered.
class SkinClickArea : public juce::Component
{
public:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    ControlMenu menu;

protected:
    // A click pressed and released over the area.
    virtual void clicked (const juce::MouseEvent& release) = 0;
};
} // namespace pedal
