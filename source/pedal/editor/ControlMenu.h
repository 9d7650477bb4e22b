#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace pedal
{
// A menu a control of the skin may offer on a right-click (the app offers MIDI learning there).
// While it is offered, a right-click opens it and works the control no further; without it, the
// control takes every click as it always has.
struct ControlMenu
{
    std::function<void()> open;

    // True for every event of a right-click while a menu is offered.
    bool takes (const juce::MouseEvent& event) const { return open != nullptr && event.mods.isPopupMenu(); }

    // For a control's mouseDown: opens the menu when the click is the menu's, and tells whether it was.
    bool openFor (const juce::MouseEvent& event) const
    {
        if (! takes (event))
            return false;
        open();
        return true;
    }
};
} // namespace pedal
