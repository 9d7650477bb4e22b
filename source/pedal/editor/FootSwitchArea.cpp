#include "FootSwitchArea.h"

namespace pedal
{
FootSwitchArea::FootSwitchArea() = default;

FootSwitchArea::~FootSwitchArea() = default;

void FootSwitchArea::mouseDown (const juce::MouseEvent& event)
{
    menu.openFor (event);
}

void FootSwitchArea::mouseUp (const juce::MouseEvent& event)
{
    if (menu.takes (event))
        return;

    // A press dragged off the switch and released elsewhere is the user changing their mind.
    if (! contains (event.getPosition().toFloat()))
        return;

    if (onClick)
        onClick();
}
} // namespace pedal
