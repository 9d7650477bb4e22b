/*
 * Shows the preset bar and turns clicks, keys and MIDI steps into calls on PresetChoice, whose
 * results it puts into words. The first row holds either the browsing buttons or the name field,
 * and the field's visibility is what says which. The second row is there while `notice` is not
 * none. tell() changes the notice and reports a new height, refresh() brings the first row up to
 * date, and a timer watches for edited controls.
 */
#include "PresetBar.h"


namespace pedal
{
namespace
{
const juce::Colour barColour (0xff23262d);
const juce::Colour nameColour (0xffe8c170);
const juce::Colour problemColour (juce::Colours::lightpink);
const juce::Colour questionColour (juce::Colours::lightgoldenrodyellow);
} // namespace

PresetBar::PresetBar (PedalPluginProcessor& processorToUse, juce::PropertiesFile* settingsToUse, PresetLibrary libraryToUse)
    : choice (processorToUse, settingsToUse, std::move (libraryToUse))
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
    // One button serves both kinds of notice: it confirms a replacement or dismisses a problem. If
    // the question was about "Lead" and the field now says "Lead 2", save() runs its checks again.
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
    // These stay hidden until a name is being typed or there is something to tell.
    for (auto* child : std::initializer_list<juce::Component*> { &nameField, &saveButton, &cancelButton, &noticeText, &noticeButton })
        addChildComponent (child);

    // Read before refresh(), which puts the mark into the name button.
    edited = choice.isEdited();
    refresh();
    // Five times a second is soon enough for the mark, and it catches a move from any source
    // without listening to each parameter.
    startTimer (200);
}

int PresetBar::getIdealHeight() const
{
    // 34 for one row, 68 with a notice. The parent asks again when onHeightChange is called.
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
        // With the first row taken off, what remains is the notice row.
        g.fillRect (area);
    }
    g.setColour (juce::Colours::black);
    g.fillRect (getLocalBounds().removeFromBottom (1));
}

void PresetBar::resized()
{
    auto row = getLocalBounds().removeFromTop (rowHeight).reduced (6, 4);
    // The two layouts share the same row; the buttons at the edges are placed first and the name
    // gets the rest.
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

void PresetBar::step (int direction)
{
    show (choice.step (direction));
}

void PresetBar::chooseInMenuOrder (int index)
{
    show (choice.chooseInMenuOrder (index));
}

// A preset that does not exist changes no notice. A successful choice clears an earlier one, which
// would no longer fit.
void PresetBar::show (const PresetChoice::Result& result)
{
    if (result.outcome == PresetChoice::Outcome::unreadable)
        tell (Notice::problem, "\"" + result.name + "\" cannot be read: its file is damaged or not this plug-in's. The sound stays as it was.");
    else if (result.outcome == PresetChoice::Outcome::chosen)
        tell (Notice::none, {});
    refresh();
}

void PresetBar::showMenu()
{
    auto& library = choice.getLibrary();
    // Picks up files that came or went since the last scan, so the menu and its indices match the
    // folder.
    library.rescan();
    const auto& entries = library.getEntries();
    const auto chosen = choice.getChosen();

    juce::PopupMenu menu;
    juce::String category;
    bool anyOfTheUsers = false;
    for (size_t index = 0; index < entries.size(); ++index)
    {
        const auto& entry = entries[index];
        if (! entry.isFactory() && ! anyOfTheUsers)
        {
            menu.addSectionHeader ("Your presets");
            // From here on the user's header is not repeated. Factory headers appear when the
            // category differs from the last one, so Clean, Clean, Lead gives two.
            anyOfTheUsers = true;
        }
        else if (entry.isFactory() && entry.category != category)
        {
            category = entry.category;
            menu.addSectionHeader (category);
        }

        // Item ids start at 1 because the menu returns 0 when it is dismissed. Unreadable presets
        // stay listed but cannot be picked.
        menu.addItem (static_cast<int> (index) + 1, entry.readable ? entry.name : entry.name + " (cannot be read)", entry.readable, entry.name == chosen);
    }

    if (! anyOfTheUsers)
    {
        menu.addSectionHeader ("Your presets");
        menu.addItem (-1, "None yet: \"Save as...\" makes one", false);
    }

    // The bar may be deleted while the menu is open; the safe pointer is null then. Id 1 chooses
    // index 0.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (nameButton),
                        [safeThis = juce::Component::SafePointer<PresetBar> (this)] (int result)
                        {
                            if (safeThis != nullptr && result > 0)
                                safeThis->show (safeThis->choice.choose (result - 1));
                        });
}

void PresetBar::startNaming()
{
    // With a preset of the user's chosen, its name is filled in, ready to be saved over; a factory
    // name is not offered.
    nameField.setText (choice.isUsersPresetChosen() ? choice.getChosen() : juce::String(), false);
    nameField.setVisible (true);
    refresh();
    // A hidden field cannot take the focus, so this comes after it is shown.
    nameField.grabKeyboardFocus();
}

void PresetBar::stopNaming()
{
    nameField.setVisible (false);
    // Also drops a pending question about replacing, which makes no sense without the field.
    tell (Notice::none, {});
    refresh();
}

// Checks the name, then asks about an existing file, then writes. Each early return leaves the
// field open, so the player can correct the name or try again.
void PresetBar::save (bool replaceExisting)
{
    const auto name = nameField.getText();
    const auto& library = choice.getLibrary();
    if (const auto problem = library.problemWithName (name); problem.isNotEmpty())
    {
        tell (Notice::problem, problem);
        return;
    }

    // Looks at the disk and not at the scanned list, so a file saved by a host meanwhile is
    // noticed too.
    if (! replaceExisting && library.fileFor (name).exists())
    {
        nameAskedAbout = name;
        tell (Notice::replace, "You already have a preset called \"" + name + "\". Replace it with the sound as it is now?");
        return;
    }

    if (! choice.saveAs (name))
    {
        tell (Notice::problem, "The preset could not be written to " + library.fileFor (name).getParentDirectory().getFullPathName() + ".");
        return;
    }

    stopNaming();
}

void PresetBar::deleteChosen()
{
    // Taken beforehand, for the message if deleting fails.
    const auto name = choice.getChosen();
    if (! choice.deleteChosen())
    {
        tell (Notice::problem, "\"" + name + "\" could not be deleted.");
        return;
    }
    refresh();
}

void PresetBar::tell (Notice kind, const juce::String& message)
{
    // True only when the second row comes or goes. A problem that turns into a question keeps the
    // height, and only the repaint below is needed.
    const auto heightChanges = (kind == Notice::none) != (notice == Notice::none);
    notice = kind;
    noticeText.setText (message, juce::dontSendNotification);
    noticeButton.setButtonText (kind == Notice::replace ? "Replace" : "OK");
    noticeText.setVisible (kind != Notice::none);
    noticeButton.setVisible (kind != Notice::none);
    repaint();

    // Comes last, since the listener calls getIdealHeight(), which reads the new notice.
    if (heightChanges && onHeightChange != nullptr)
        onHeightChange();
}

void PresetBar::refresh()
{
    const auto naming = nameField.isVisible();
    for (auto* child : std::initializer_list<juce::Component*> { &previousButton, &nextButton, &nameButton, &saveAsButton, &deleteButton })
        child->setVisible (! naming);
    saveButton.setVisible (naming);
    cancelButton.setVisible (naming);

    // Factory presets cannot be deleted.
    deleteButton.setEnabled (choice.isUsersPresetChosen());
    const auto chosen = choice.getChosen();
    nameButton.setButtonText (chosen.isEmpty() ? juce::String ("No preset chosen") : chosen + (edited ? "  (edited)" : ""));
    // Called directly because switching between buttons and name field does not change the bar's
    // size.
    resized();
}

void PresetBar::timerCallback()
{
    // Acts only on a change, so the bar is not laid out again at every tick.
    if (const auto nowEdited = choice.isEdited(); nowEdited != edited)
    {
        edited = nowEdited;
        refresh();
    }
}
} // namespace pedal
