/*
 * Maps the release height of a click to a band index, clamped so that a release past an edge still
 * counts.
 */
#include "ModeSwitchArea.h"

namespace pedal
{
void ModeSwitchArea::clicked (const juce::MouseEvent& release)
{
    if (! onPositionChosen)
        return;

    const auto band = (int) (release.position.y / (float) getHeight() * (float) positionCount);
    onPositionChosen (juce::jlimit (0, positionCount - 1, band));
}
} // namespace pedal
