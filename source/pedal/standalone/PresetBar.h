#pragma once

#include "PresetChoice.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace pedal
{
class PedalPluginProcessor;

// The app's preset bar, above the pedal: the chosen preset's name, marked once a control has moved
// since it was chosen, with previous and next, a menu of every preset, "Save as..." and "Delete".
// Naming a preset opens a field in the bar; what the player needs to know (a name that cannot be,
// a preset to be replaced, a file that cannot be read) shows in a second row under it. The choice
// is kept in the app's settings, so the app comes back with it (PresetChoice).
class PresetBar : public juce::Component,
                  private juce::Timer
{
public:
    PresetBar (PedalPluginProcessor& processor, juce::PropertiesFile* settings, PresetLibrary library);

    // Called when the bar grows or shrinks (its second row comes and goes).
    std::function<void()> onHeightChange;
    int getIdealHeight() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The nearest readable preset after the chosen one, going forward when `direction` is
    // positive and back otherwise, round the list.
    void step (int direction);

    // The preset at `index` (from 0) in the menu's order, as the user's folder holds it now;
    // nothing happens when there is no such preset.
    void chooseInMenuOrder (int index);

    static constexpr int rowHeight = 34;

private:
    enum class Notice { none, problem, replace };

    void show (const PresetChoice::Result&);
    void showMenu();
    void startNaming();
    void stopNaming();
    void save (bool replaceExisting);
    void deleteChosen();
    void tell (Notice kind, const juce::String& message);
    void refresh();
    void timerCallback() override;

    PresetChoice choice;
    bool edited = false;
    Notice notice = Notice::none;
    juce::String nameAskedAbout;

    juce::TextButton previousButton { "<" }, nextButton { ">" }, nameButton, saveAsButton { "Save as..." }, deleteButton { "Delete" };
    juce::TextEditor nameField;
    juce::TextButton saveButton { "Save" }, cancelButton { "Cancel" };
    juce::Label noticeText;
    juce::TextButton noticeButton;
};
} // namespace pedal
