/*
 * Builds the standalone app's window: one content component stacks a status strip, the notice bars
 * that are needed, the preset bar and the plug-in's editor, and takes their summed size, which the
 * window follows. Device changes and the mute value both arrive in refresh(), which decides what
 * shows and ends in layOut(). The MIDI menus pass the player's choices to a MidiControl, and its
 * callbacks move the preset bar or relabel the MIDI button. The plug-in holder is borrowed and
 * must outlive the window.
 */
#include "PedalStandaloneWindow.h"

#include "HeldMidiControl.h"
#include "PresetBar.h"

#include "pedal/editor/PedalPluginEditor.h"

#include "pedal/plugin/PedalPluginProcessor.h"

namespace pedal
{
namespace
{
// Used for the strip and for each notice bar, both when layOut() adds up the height and when
// resized() shares it out, so the two sums agree.
constexpr int stripHeight = 34;

// One line of text with its action button.
class NoticeBar : public juce::Component
{
public:
    NoticeBar (juce::Colour colourToUse, const juce::String& actionName, std::function<void()> action)
        : colour (colourToUse), button (actionName)
    {
        message.setColour (juce::Label::textColourId, juce::Colours::black);
        // A long message is squeezed to 70% of its width before it is cut short.
        message.setMinimumHorizontalScale (0.7f);
        button.onClick = std::move (action);
        addAndMakeVisible (message);
        addAndMakeVisible (button);
    }

    void setMessage (const juce::String& text) { message.setText (text, juce::dontSendNotification); }
    juce::TextButton& getButton() noexcept { return button; }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (colour);
        // A darker line one pixel high at the bottom keeps bars stacked on each other apart.
        g.setColour (colour.darker (0.4f));
        g.fillRect (getLocalBounds().removeFromBottom (1));
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (6, 4);
        // The button is placed first and is at least 110 wide, more if its text needs it; the
        // message gets what is left.
        button.setBounds (area.removeFromRight (juce::jmax (110, button.getBestWidthForHeight (area.getHeight()))));
        area.removeFromRight (6);
        message.setBounds (area);
    }

private:
    juce::Colour colour;
    juce::Label message;
    juce::TextButton button;
};
} // namespace

// Holds all that the window shows. Members are destroyed in reverse order of declaration, so the
// order at the end of the class matters.
class PedalStandaloneWindow::Content : public juce::Component,
                                       private juce::ChangeListener,
                                       private juce::Value::Listener
{
public:
    // The bars' actions only store `this` here and run on a click, when everything is built. The
    // editor and the preset bar have to exist before refresh() at the end, which measures them.
    Content (juce::StandalonePluginHolder& holderToUse, juce::PropertiesFile* settings, const juce::String& settingsNotice)
        : holder (holderToUse),
          muteBar (juce::Colours::lightgoldenrodyellow, "Unmute input", [this] { holder.getMuteInputValue() = false; }),
          deviceBar (juce::Colours::lightsalmon, "Audio settings...", [this] { holder.showAudioSettingsDialog(); }),
          settingsBar (juce::Colours::lightblue, "OK", [this] { settingsBar.setVisible (false); layOut(); }),
          settingsButton ("Audio settings..."),
          midiButton ("MIDI...")
    {
        // paint() fills the whole area, so JUCE need not draw anything behind it.
        setOpaque (true);
        muteBar.setMessage ("Input muted, so that speakers cannot feed back into a microphone. Unmute to play through the pedal.");
        deviceBar.setMessage ("No audio device is available. Connect one, or start a sound server such as JACK, then choose it here.");
        settingsBar.setMessage (settingsNotice);
        // An empty notice means that there is nothing to report, and the bar stays hidden.
        settingsBar.setVisible (settingsNotice.isNotEmpty());

        deviceStatus.setColour (juce::Label::textColourId, juce::Colours::lightgrey);
        settingsButton.onClick = [this] { holder.showAudioSettingsDialog(); };

        for (auto* child : std::initializer_list<juce::Component*> { &deviceStatus, &settingsButton, &muteBar, &deviceBar })
            addAndMakeVisible (child);
        // addAndMakeVisible() would show the bar even without a notice; this keeps the visibility
        // set above.
        addChildComponent (settingsBar);

        // The processor may have no editor and return null. Otherwise the editor belongs to this
        // component from here on.
        if (auto* processor = holder.processor.get())
            editor.reset (processor->createEditorIfNeeded());

        if (editor != nullptr)
            addAndMakeVisible (*editor);

        // Another kind of processor gets neither preset bar nor MIDI button, and midiControl stays
        // null.
        if (auto* pedal = dynamic_cast<PedalPluginProcessor*> (holder.processor.get()))
        {
            presetBar = std::make_unique<PresetBar> (*pedal, settings, PresetChoice::libraryOf (*pedal));
            presetBar->onHeightChange = [this] { layOut(); };
            addAndMakeVisible (*presetBar);
            // Comes after the preset bar is made, because the MIDI callbacks use it without a
            // check.
            setUpMidiControl (*pedal, settings);
        }

        // Shares the holder's own value, so a change made elsewhere, not just by the bar's button,
        // reaches valueChanged().
        muteInput.referTo (holder.getMuteInputValue());
        muteInput.addListener (this);
        holder.deviceManager.addChangeListener (this);
        // The listeners report later changes only, so the first state and size are set here.
        refresh();
    }

    ~Content() override
    {
        // The device manager lives on in the holder and must not call a component that is gone.
        holder.deviceManager.removeChangeListener (this);

        // The processor keeps a pointer to its active editor and has to drop it before the editor
        // is deleted.
        if (editor != nullptr && holder.processor != nullptr)
            holder.processor->editorBeingDeleted (editor.get());
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff16181d));
    }

    void resized() override
    {
        // Shares out the area from the top down, in step with the heights that layOut() adds up.
        auto area = getLocalBounds();
        auto strip = area.removeFromTop (stripHeight).reduced (6, 4);
        settingsButton.setBounds (strip.removeFromRight (130));
        strip.removeFromRight (6);
        midiButton.setBounds (strip.removeFromRight (130));
        deviceStatus.setBounds (strip);

        // Hidden bars take no room, so the bars below them move up.
        for (auto* bar : { &settingsBar, &deviceBar, &muteBar })
            if (bar->isVisible())
                bar->setBounds (area.removeFromTop (stripHeight));

        if (presetBar != nullptr)
            presetBar->setBounds (area.removeFromTop (presetBar->getIdealHeight()));

        // The editor is only moved, never resized, since its size is its own choice.
        if (editor != nullptr)
            editor->setTopLeftPosition (area.getTopLeft());
    }

    // The editor sets its own size; the window follows it.
    void childBoundsChanged (juce::Component* child) override
    {
        // Moving the editor in resized() leads here too. The pass that follows finds it already in
        // place, moves nothing and so ends the round.
        if (child == editor.get())
            layOut();
    }

    void layOut()
    {
        // With the mute bar showing, a one-row preset bar and an editor of 800 by 500, the height
        // is 34 + 34 + 34 + 500 = 602.
        int height = stripHeight;
        for (auto* bar : { &settingsBar, &deviceBar, &muteBar })
            if (bar->isVisible())
                height += stripHeight;
        if (presetBar != nullptr)
            height += presetBar->getIdealHeight();

        // Without an editor the content is still 480 wide, so that the strip and bars have room; a
        // narrower editor is given the same width.
        const auto editorBounds = editor != nullptr ? editor->getLocalBounds() : juce::Rectangle<int> (480, 0);
        setSize (juce::jmax (editorBounds.getWidth(), 480), height + editorBounds.getHeight());
        // setSize() lays out only when the size changes. If the mute bar takes the place of the
        // device bar the height is the same, yet both need new bounds.
        resized();
    }

private:
    void setUpMidiControl (PedalPluginProcessor& pedal, juce::PropertiesFile* settings)
    {
        heldMidiControl = std::make_unique<HeldMidiControl> (holder, pedal, settings);
        // Borrowed from heldMidiControl, which has to live as long as this pointer is used.
        midiControl = &heldMidiControl->get();
        midiControl->onProgramChange = [this] (int index) { presetBar->chooseInMenuOrder (index); };
        midiControl->onPresetStep = [this] (int direction) { presetBar->step (direction); };
        midiControl->onChange = [this] { showLearning(); };

        // An editor of another kind has no skin to hook into; binding from the strip's menu works
        // all the same.
        if (auto* pedalEditor = dynamic_cast<PedalPluginEditor*> (editor.get()))
            pedalEditor->getSkin().setControlMenu ([this] (const juce::String& parameterId) { showControlMenu (parameterId); });

        midiButton.onClick = [this] { showMidiMenu(); };
        addAndMakeVisible (midiButton);
        showLearning();
    }

    // Right-clicked knob, lever or footswitch.
    void showControlMenu (const juce::String& parameterId)
    {
        // Null when nothing is bound to the control. The pointer is read only while the menu is
        // built; the actions run later and so hold copies.
        const auto* binding = midiControl->getBindings().forTarget (parameterId);
        juce::PopupMenu menu;
        // A bound control is headed like "Drive: CC 20, channel 2", an unbound one by its name
        // alone.
        menu.addSectionHeader (binding != nullptr ? describe (*binding) : midiControl->nameOf (parameterId));
        addLearnItem (menu, "Learn MIDI", parameterId);
        menu.addItem ("Forget MIDI", binding != nullptr, false, [this, parameterId] { midiControl->forget (parameterId); });

        // Offered for switches only, and greyed out until one is bound. The item asks for the
        // opposite of the state it was ticked with when the menu opened.
        if (midiControl->isSwitch (parameterId))
            menu.addItem ("Momentary (on while the pedal is held)", binding != nullptr, binding != nullptr && binding->momentary,
                          [this, parameterId, momentary = binding != nullptr && binding->momentary]
                          { midiControl->setMomentary (parameterId, ! momentary); });

        menu.showMenuAsync (juce::PopupMenu::Options());
    }

    // The strip's MIDI button: every binding, learning the preset steps, and clearing.
    void showMidiMenu()
    {
        juce::PopupMenu menu;
        menu.addSectionHeader ("MIDI bindings");
        for (const auto& binding : midiControl->getBindings().getAll())
        {
            juce::PopupMenu ofBinding;
            // The target is copied, because the action runs after this loop and its reference are
            // gone.
            ofBinding.addItem ("Forget MIDI", [this, target = binding.target] { midiControl->forget (target); });
            ofBinding.addSeparator();
            addChannelItems (ofBinding, binding.channel, [this, target = binding.target] (int channel) { midiControl->setChannel (target, channel); });
            menu.addSubMenu (describe (binding) + (binding.momentary ? " (momentary)" : ""), ofBinding);
        }
        // A greyed-out line that tells the player how to make a first binding.
        if (midiControl->getBindings().getAll().empty())
            menu.addItem ("None yet: right-click a knob, the lever or the footswitch", false, false, [] {});

        menu.addSeparator();
        addLearnItem (menu, "Learn MIDI for the next preset", MidiBindings::nextPreset);
        addLearnItem (menu, "Learn MIDI for the previous preset", MidiBindings::previousPreset);
        menu.addItem ("Forget every binding", ! midiControl->getBindings().getAll().empty(), false, [this] { midiControl->forgetAll(); });
        menu.addSeparator();
        menu.addItem ("Program Change n chooses the n-th preset of the preset menu", false, false, [] {});
        juce::PopupMenu programChangeChannel;
        addChannelItems (programChangeChannel, midiControl->getProgramChangeChannel(),
                         [this] (int channel) { midiControl->setProgramChangeChannel (channel); });
        menu.addSubMenu ("Program Change on " + channelName (midiControl->getProgramChangeChannel()), programChangeChannel);

        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (midiButton));
    }

    juce::String describe (const MidiBindings::Binding& binding) const
    {
        return midiControl->nameOf (binding.target) + ": CC " + juce::String (binding.controller) + ", " + channelName (binding.channel);
    }

    static juce::String channelName (int channel)
    {
        // anyChannel is a marker and not a channel number, so it needs words of its own.
        return channel == MidiBindings::anyChannel ? juce::String ("any channel") : "channel " + juce::String (channel);
    }

    // "Any channel", then each channel; the one in use ticked.
    static void addChannelItems (juce::PopupMenu& menu, int current, std::function<void (int channel)> choose)
    {
        // Each item keeps its own copy of `choose`, since the menu is used after this function has
        // returned.
        menu.addItem ("Any channel", true, current == MidiBindings::anyChannel, [choose] { choose (MidiBindings::anyChannel); });
        for (int channel = 1; channel <= MidiBindings::channelCount; ++channel)
            menu.addItem ("Channel " + juce::String (channel), true, current == channel, [choose, channel] { choose (channel); });
    }

    // Ticked while it waits for a controller; chosen again, it stops waiting.
    void addLearnItem (juce::PopupMenu& menu, const juce::String& text, const juce::String& target)
    {
        // Whether it waits is settled when the menu is built, so the tick and the action always
        // agree.
        const auto waiting = midiControl->getLearning() == target;
        menu.addItem (text, true, waiting, [this, target, waiting]
                      {
                          if (waiting)
                              midiControl->cancelLearning();
                          else
                              midiControl->learn (target);
                      });
    }

    void showLearning()
    {
        const auto& learning = midiControl->getLearning();
        // While it waits, the button names what the next controller will be bound to.
        midiButton.setButtonText (learning.isEmpty() ? "MIDI..." : "Learning: " + midiControl->nameOf (learning));
        // The plain colour is read from the settings button, because this button's own has been
        // overridden once it turned orange.
        midiButton.setColour (juce::TextButton::buttonColourId, learning.isEmpty() ? settingsButton.findColour (juce::TextButton::buttonColourId)
                                                                                   : juce::Colours::darkorange);
    }

    // Every change of device or muting ends here, and all the bars are worked out afresh from the
    // holder instead of from what changed.
    void refresh()
    {
        auto* device = holder.deviceManager.getCurrentAudioDevice();
        deviceBar.setVisible (device == nullptr);
        // Without a device unmuting would not help, so only the device bar shows then.
        muteBar.setVisible (device != nullptr && (bool) holder.getMuteInputValue().getValue());

        if (device != nullptr)
            deviceStatus.setText (device->getTypeName() + ": " + device->getName() + ", " + juce::String (device->getCurrentSampleRate(), 0)
                                      + " Hz, " + juce::String (device->getCurrentBufferSizeSamples()) + " samples",
                                  juce::dontSendNotification);
        else
            deviceStatus.setText ("No audio device", juce::dontSendNotification);

        layOut();
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { refresh(); }
    void valueChanged (juce::Value&) override { refresh(); }

    // Not owned; the destructor still uses its device manager and processor.
    juce::StandalonePluginHolder& holder;
    NoticeBar muteBar, deviceBar, settingsBar;
    juce::Label deviceStatus;
    juce::TextButton settingsButton, midiButton;
    // A member and not a local, since the listener is attached to this very object.
    juce::Value muteInput;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<PresetBar> presetBar;
    std::unique_ptr<HeldMidiControl> heldMidiControl;   // works the preset bar: goes first
    // Points into heldMidiControl; null unless the processor is a PedalPluginProcessor.
    MidiControl* midiControl = nullptr;
};

// There is no maximise button, as the window's size comes from its content.
PedalStandaloneWindow::PedalStandaloneWindow (const juce::String& title, juce::StandalonePluginHolder& holder,
                                              juce::PropertiesFile* settings, const juce::String& settingsNotice)
    : juce::DocumentWindow (title, juce::Colour (0xff16181d), juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      content (std::make_unique<Content> (holder, settings, settingsNotice))
{
    setUsingNativeTitleBar (true);
    // The unique_ptr keeps ownership. `true` makes the window take the content's size now and
    // whenever layOut() changes it.
    setContentNonOwned (content.get(), true);
    // Uses the size just taken from the content, so it has to come after that; the window is shown
    // last, already in place.
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

PedalStandaloneWindow::~PedalStandaloneWindow()
{
    // The content member is destroyed before the base class, so the window lets go of it while it
    // still exists.
    clearContentComponent();
}

void PedalStandaloneWindow::closeButtonPressed()
{
    // Only asks the message loop to end; the window itself is not deleted here.
    juce::JUCEApplication::quit();
}
} // namespace pedal
