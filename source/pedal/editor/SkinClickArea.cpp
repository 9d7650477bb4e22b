#include "SkinClickArea.h"

namespace pedal
{
void SkinClickArea::mouseDown (const juce::MouseEvent& event)
{
    menu.openFor (event);
}

void SkinClickArea::mouseUp (const juce::MouseEvent& event)
{
    if (menu.takes (event))
        return;

    // A press dragged off the control and released elsewhere is the user changing their mind.
    if (contains (event.getPosition().toFloat()))
        clicked (event);
}
} // namespace pedal
