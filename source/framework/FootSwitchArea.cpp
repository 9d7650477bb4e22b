#include "FootSwitchArea.h"

FootSwitchArea::FootSwitchArea() = default;

FootSwitchArea::~FootSwitchArea() = default;

void FootSwitchArea::mouseUp (const juce::MouseEvent& event)
{
    // A press dragged off the switch and released elsewhere is the user changing their mind.
    if (! contains (event.getPosition().toFloat()))
        return;

    if (onClick)
        onClick();
}
