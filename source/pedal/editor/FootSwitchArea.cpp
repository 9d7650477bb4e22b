/*
 * Passes a click on to onClick, or drops it while none is set.
 */
#include "FootSwitchArea.h"

namespace pedal
{
void FootSwitchArea::clicked (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}
} // namespace pedal
