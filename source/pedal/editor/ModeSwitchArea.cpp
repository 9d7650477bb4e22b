#include "ModeSwitchArea.h"

namespace pedal
{
ModeSwitchArea::ModeSwitchArea() = default;

ModeSwitchArea::~ModeSwitchArea() = default;

void ModeSwitchArea::mouseDown (const juce::MouseEvent& event)
{
    menu.openFor (event);
}

void ModeSwitchArea::mouseUp (const juce::MouseEvent& event)
{
    if (menu.takes (event))
        return;

    // A press dragged off the lever and released elsewhere is the user changing their mind.
    if (! contains (event.getPosition().toFloat()) || ! onPositionChosen)
        return;

    const auto band = (int) (event.position.y / (float) getHeight() * (float) positionCount);
    onPositionChosen (juce::jlimit (0, positionCount - 1, band));
}
} // namespace pedal
