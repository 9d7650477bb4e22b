#include "PresetBar.h"

#include "pedal/plugin/PedalPluginProcessor.h"

#include <cmath>

namespace pedal
{
namespace
{
const juce::Colour barColour (0xff23262d);
const juce::Colour nameColour (0xffe8c170);
const juce::Colour problemColour (juce::Colours::lightpink);
const juce::Colour questionColour (juce::Colours::lightgoldenrodyellow);

const juce::String chosenKey = "presetName";
const juce::String valuesKey = "presetValues";
} // namespace

PresetBar::PresetBar (PedalPluginProcessor& processorToUse, juce::PropertiesFile* settingsToUse, PresetLibrary libraryToUse)
    : processor (processorToUse), settings (settingsToUse), library (std::move (libraryToUse))
{
    previousButton.onClick = [this] { step (-1); };
    nextButton.onClick = [this] { step (1); };
    nameButton.onClick = [this] { showMenu(); };
    saveAsButton.onClick = [this] { startNaming(); };
    deleteButton.onClick = [this] { deleteChosen(); };
    saveButton.onClick = [this] { save (false); };
    cancelButton.onClick = [this] { stopNaming(); };
    nameField.onReturnKey = [this] { save (false); };
    nameField.onEscapeKey = [this] { stopNaming(); };
    noticeButton.onClick = [this]
    {
        // A name changed after the question was asked is asked about afresh.
        if (notice == Notice::replace)
            save (nameField.getText() == nameAskedAbout);
        else
            tell (Notice::none, {});
    };

    nameButton.setColour (juce::TextButton::textColourOffId, nameColour);
    nameButton.setColour (juce::TextButton::buttonColourId, barColour.brighter (0.15f));
    noticeText.setColour (juce::Label::textColourId, juce::Colours::black);
    noticeText.setMinimumHorizontalScale (0.6f);
    // One character more than a name may have, so that a pasted name too long is told so rather
    // than cut short without a word.
    nameField.setInputRestrictions (PresetLibrary::longestName + 1);

    for (auto* child : std::initializer_list<juce::Component*> { &previousButton, &nextButton, &nameButton, &saveAsButton, &deleteButton })
        addAndMakeVisible (child);
    for (auto* child : std::initializer_list<juce::Component*> { &nameField, &saveButton, &cancelButton, &noticeText, &noticeButton })
        addChildComponent (child);

    // The app comes back with the preset last chosen; the controls come back on their own, with the
    // plug-in's state, and still show as edited if they were.
    if (settings != nullptr && library.indexOf (settings->getValue (chosenKey)) >= 0)
    {
        chosen = settings->getValue (chosenKey);
        for (const auto& value : juce::StringArray::fromTokens (settings->getValue (valuesKey), false))
            valuesWhenChosen.push_back (value.getFloatValue());
    }

    refresh();
    startTimer (200);
}

int PresetBar::getIdealHeight() const
{
    return notice == Notice::none ? rowHeight : 2 * rowHeight;
}

void PresetBar::paint (juce::Graphics& g)
{
    auto area = getLocalBounds();
    g.setColour (barColour);
    g.fillRect (area.removeFromTop (rowHeight));
    if (notice != Notice::none)
    {
        g.setColour (notice == Notice::problem ? problemColour : questionColour);
        g.fillRect (area);
    }
    g.setColour (juce::Colours::black);
    g.fillRect (getLocalBounds().removeFromBottom (1));
}

void PresetBar::resized()
{
    auto row = getLocalBounds().removeFromTop (rowHeight).reduced (6, 4);
    if (nameField.isVisible())
    {
        cancelButton.setBounds (row.removeFromRight (70));
        saveButton.setBounds (row.removeFromRight (70).withTrimmedRight (4));
        nameField.setBounds (row.withTrimmedRight (4));
    }
    else
    {
        previousButton.setBounds (row.removeFromLeft (30));
        nextButton.setBounds (row.removeFromLeft (30).withTrimmedLeft (2));
        deleteButton.setBounds (row.removeFromRight (70));
        saveAsButton.setBounds (row.removeFromRight (94).withTrimmedRight (4));
        nameButton.setBounds (row.reduced (6, 0));
    }

    auto second = getLocalBounds().withTrimmedTop (rowHeight).reduced (6, 4);
    noticeButton.setBounds (second.removeFromRight (110));
    noticeText.setBounds (second.withTrimmedRight (6));
}

// Hosts may have saved or removed presets meanwhile.
void PresetBar::step (int direction)
{
    library.rescan();
    choose (library.step (library.indexOf (chosen), direction));
}

void PresetBar::chooseInMenuOrder (int index)
{
    library.rescan();
    choose (index);
}

// `index` is in the list as last read.
void PresetBar::choose (int index)
{
    const auto& entries = library.getEntries();
    if (index < 0 || index >= static_cast<int> (entries.size()))
        return;

    const auto entry = entries[static_cast<size_t> (index)];
    bool loaded = false;
    if (entry.isFactory())
    {
        loaded = processor.loadFactoryPreset (entry.name);
    }
    else if (const auto state = library.stateOf (entry))
    {
        loaded = processor.restoreState (state->getData(), static_cast<int> (state->getSize()));
    }

    if (! loaded)
    {
        tell (Notice::problem, "\"" + entry.name + "\" cannot be read: its file is damaged or not this plug-in's. The sound stays as it was.");
        library.rescan();
        refresh();
        return;
    }

    chosen = entry.name;
    valuesWhenChosen = currentValues();
    tell (Notice::none, {});
    remember();
    refresh();
}

void PresetBar::showMenu()
{
    library.rescan();
    const auto& entries = library.getEntries();

    juce::PopupMenu menu;
    juce::String category;
    bool anyOfTheUsers = false;
    for (size_t index = 0; index < entries.size(); ++index)
    {
        const auto& entry = entries[index];
        if (! entry.isFactory() && ! anyOfTheUsers)
        {
            menu.addSectionHeader ("Your presets");
            anyOfTheUsers = true;
        }
        else if (entry.isFactory() && entry.category != category)
        {
            category = entry.category;
            menu.addSectionHeader (category);
        }

        menu.addItem (static_cast<int> (index) + 1, entry.readable ? entry.name : entry.name + " (cannot be read)", entry.readable, entry.name == chosen);
    }

    if (! anyOfTheUsers)
    {
        menu.addSectionHeader ("Your presets");
        menu.addItem (-1, "None yet: \"Save as...\" makes one", false);
    }

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (nameButton),
                        [safeThis = juce::Component::SafePointer<PresetBar> (this)] (int result)
                        {
                            if (safeThis != nullptr && result > 0)
                                safeThis->choose (result - 1);
                        });
}

void PresetBar::startNaming()
{
    const auto index = library.indexOf (chosen);
    nameField.setText (index >= 0 && ! library.getEntries()[static_cast<size_t> (index)].isFactory() ? chosen : juce::String(), false);
    nameField.setVisible (true);
    refresh();
    nameField.grabKeyboardFocus();
}

void PresetBar::stopNaming()
{
    nameField.setVisible (false);
    tell (Notice::none, {});
    refresh();
}

void PresetBar::save (bool replaceExisting)
{
    const auto name = nameField.getText();
    if (const auto problem = library.problemWithName (name); problem.isNotEmpty())
    {
        tell (Notice::problem, problem);
        return;
    }

    if (! replaceExisting && library.fileFor (name).exists())
    {
        nameAskedAbout = name;
        tell (Notice::replace, "You already have a preset called \"" + name + "\". Replace it with the sound as it is now?");
        return;
    }

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    juce::StringPairArray attributes;
    attributes.set ("Name", name);
    attributes.set ("PlugInName", processor.getName());

    if (! library.save (name, state, attributes))
    {
        tell (Notice::problem, "The preset could not be written to " + library.fileFor (name).getParentDirectory().getFullPathName() + ".");
        return;
    }

    library.rescan();
    chosen = name;
    valuesWhenChosen = currentValues();
    remember();
    stopNaming();
}

void PresetBar::deleteChosen()
{
    const auto index = library.indexOf (chosen);
    if (index < 0 || library.getEntries()[static_cast<size_t> (index)].isFactory())
        return;

    if (! library.getEntries()[static_cast<size_t> (index)].file.deleteFile())
    {
        tell (Notice::problem, "\"" + chosen + "\" could not be deleted.");
        return;
    }

    // The sound stays; it is simply no preset's any more.
    library.rescan();
    chosen.clear();
    valuesWhenChosen.clear();
    remember();
    refresh();
}

void PresetBar::tell (Notice kind, const juce::String& message)
{
    const auto heightChanges = (kind == Notice::none) != (notice == Notice::none);
    notice = kind;
    noticeText.setText (message, juce::dontSendNotification);
    noticeButton.setButtonText (kind == Notice::replace ? "Replace" : "OK");
    noticeText.setVisible (kind != Notice::none);
    noticeButton.setVisible (kind != Notice::none);
    repaint();

    if (heightChanges && onHeightChange != nullptr)
        onHeightChange();
}

void PresetBar::remember()
{
    if (settings == nullptr)
        return;

    juce::StringArray values;
    for (const auto value : valuesWhenChosen)
        values.add (juce::String (value, 8));
    settings->setValue (chosenKey, chosen);
    settings->setValue (valuesKey, values.joinIntoString (" "));
}

void PresetBar::refresh()
{
    const auto index = library.indexOf (chosen);
    const auto naming = nameField.isVisible();
    for (auto* child : std::initializer_list<juce::Component*> { &previousButton, &nextButton, &nameButton, &saveAsButton, &deleteButton })
        child->setVisible (! naming);
    saveButton.setVisible (naming);
    cancelButton.setVisible (naming);

    deleteButton.setEnabled (index >= 0 && ! library.getEntries()[static_cast<size_t> (index)].isFactory());
    nameButton.setButtonText (index < 0 ? juce::String ("No preset chosen") : chosen + (edited ? "  (edited)" : ""));
    resized();
}

// The mark follows the controls wherever they are moved from: the pedal, or a preset's loading.
void PresetBar::timerCallback()
{
    const auto now = currentValues();
    // The values kept in the settings come back through text, a hair off what was stored.
    const auto nowEdited = library.indexOf (chosen) >= 0
                           && (now.size() != valuesWhenChosen.size()
                               || ! std::equal (now.begin(), now.end(), valuesWhenChosen.begin(),
                                                [] (float a, float b) { return std::abs (a - b) < 1.0e-6f; }));
    if (nowEdited != edited)
    {
        edited = nowEdited;
        refresh();
    }
}

std::vector<float> PresetBar::currentValues() const
{
    std::vector<float> values;
    for (const auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}
} // namespace pedal
