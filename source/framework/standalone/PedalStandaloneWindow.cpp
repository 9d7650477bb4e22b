/*
 * Builds the standalone window's content as a stack: a device status strip, notice bars shown only
 * while they apply, a preset bar for pedal processors, and the processor's editor. Changes of
 * audio device or input mute arrive through listeners and end in refresh, which updates texts and
 * visibility and then calls layOut. Size is worked out from the inside: layOut adds up the visible
 * parts and sizes the content, the window follows, and resized places the parts in the same order.
 */
#include "PedalStandaloneWindow.h"

#include "PresetBar.h"

#include "../PedalPluginProcessor.h"
#include "../PedalPresetLocations.h"

namespace
{
// Height of the status strip and of each notice bar. layOut counts with it and resized cuts with
// it, so both must use the same value.
constexpr int stripHeight = 34;

// One line of text with its action button.
class NoticeBar : public juce::Component
{
public:
    NoticeBar (juce::Colour colourToUse, const juce::String& actionName, std::function<void()> action)
        : colour (colourToUse), button (actionName)
    {
        message.setColour (juce::Label::textColourId, juce::Colours::black);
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
        g.setColour (colour.darker (0.4f));
        g.fillRect (getLocalBounds().removeFromBottom (1));
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (6, 4);
        // The button takes at least 110 pixels, more for a long caption, and the label gets the
        // rest. In a bar of 480 by 34 the reduced area is 468 by 26; a 110 pixel button and the 6
        // pixel gap leave 352 for the text.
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

// Keeps a reference to the holder, which must therefore outlive it: the button callbacks, the
// listeners and the destructor all reach through it.
class PedalStandaloneWindow::Content : public juce::Component,
                                       private juce::ChangeListener,
                                       private juce::Value::Listener
{
public:
    Content (juce::StandalonePluginHolder& holderToUse, juce::PropertiesFile* settings, const juce::String& settingsNotice)
        : holder (holderToUse),
          muteBar (juce::Colours::lightgoldenrodyellow, "Unmute input", [this] { holder.getMuteInputValue() = false; }),
          deviceBar (juce::Colours::lightsalmon, "Audio settings...", [this] { holder.showAudioSettingsDialog(); }),
          settingsBar (juce::Colours::lightblue, "OK", [this] { settingsBar.setVisible (false); layOut(); }),
          settingsButton ("Audio settings...")
    {
        setOpaque (true);
        muteBar.setMessage ("Input muted, so that speakers cannot feed back into a microphone. Unmute to play through the pedal.");
        deviceBar.setMessage ("No audio device is available. Connect one, or start a sound server such as JACK, then choose it here.");
        settingsBar.setMessage (settingsNotice);
        // An empty notice keeps this bar hidden. Otherwise it stays until OK is pressed, because
        // refresh leaves it alone.
        settingsBar.setVisible (settingsNotice.isNotEmpty());

        deviceStatus.setColour (juce::Label::textColourId, juce::Colours::lightgrey);
        settingsButton.onClick = [this] { holder.showAudioSettingsDialog(); };

        for (auto* child : std::initializer_list<juce::Component*> { &deviceStatus, &settingsButton, &muteBar, &deviceBar })
            addAndMakeVisible (child);
        // addAndMakeVisible would show the bar even without a notice, undoing the line above.
        addChildComponent (settingsBar);

        // The editor is owned here from now on, and the destructor has to report its end to the
        // processor.
        if (auto* processor = holder.processor.get())
            editor.reset (processor->createEditorIfNeeded());

        if (editor != nullptr)
            addAndMakeVisible (*editor);

        // Another kind of processor simply gets no preset bar, and the layout code allows for
        // that.
        if (auto* pedal = dynamic_cast<PedalPluginProcessor*> (holder.processor.get()))
        {
            presetBar = std::make_unique<PresetBar> (
                *pedal, settings, PresetLibrary (pedal->getDefinition().factoryPresets, PedalPresetLocations::vst3ClassId(),
                                                  PedalPresetLocations::userFolder()));
            presetBar->onHeightChange = [this] { layOut(); };
            addAndMakeVisible (*presetBar);
        }

        // muteInput shares the holder's value, so a change made on either side reaches
        // valueChanged. The listener hangs on this member and goes away with it, which is why the
        // destructor does not remove it.
        muteInput.referTo (holder.getMuteInputValue());
        muteInput.addListener (this);
        holder.deviceManager.addChangeListener (this);
        // Comes last because it lays out the parts created above and gives the content its first
        // size.
        refresh();
    }

    ~Content() override
    {
        holder.deviceManager.removeChangeListener (this);

        // The processor remembers its active editor, so it must be told while the editor still
        // exists; the members are destroyed only after this body.
        if (editor != nullptr && holder.processor != nullptr)
            holder.processor->editorBeingDeleted (editor.get());
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff16181d));
    }

    void resized() override
    {
        auto area = getLocalBounds();
        auto strip = area.removeFromTop (stripHeight).reduced (6, 4);
        settingsButton.setBounds (strip.removeFromRight (130));
        deviceStatus.setBounds (strip);

        for (auto* bar : { &settingsBar, &deviceBar, &muteBar })
            if (bar->isVisible())
                bar->setBounds (area.removeFromTop (stripHeight));

        if (presetBar != nullptr)
            presetBar->setBounds (area.removeFromTop (presetBar->getIdealHeight()));

        // Only the position is set, since the editor decides its own size.
        if (editor != nullptr)
            editor->setTopLeftPosition (area.getTopLeft());
    }

    // The editor sets its own size; the window follows it.
    void childBoundsChanged (juce::Component* child) override
    {
        // Moving the editor in resized also lands here. The nested layout arrives at the same
        // position, and JUCE sends no notification for unchanged bounds, so the recursion ends.
        if (child == editor.get())
            layOut();
    }

    // For example, one visible notice bar, a preset bar of 40 and an editor of 453 by 600 give a
    // height of 34 + 34 + 40 + 600 = 708 and a width of 480, the minimum.
    void layOut()
    {
        int height = stripHeight;
        for (auto* bar : { &settingsBar, &deviceBar, &muteBar })
            if (bar->isVisible())
                height += stripHeight;
        if (presetBar != nullptr)
            height += presetBar->getIdealHeight();

        const auto editorBounds = editor != nullptr ? editor->getLocalBounds() : juce::Rectangle<int> (480, 0);
        setSize (juce::jmax (editorBounds.getWidth(), 480), height + editorBounds.getHeight());
        // setSize calls resized only when the size changes. If the mute bar gives way to the
        // device bar, the total height stays the same, yet the new bar still needs its place.
        resized();
    }

private:
    void refresh()
    {
        auto* device = holder.deviceManager.getCurrentAudioDevice();
        deviceBar.setVisible (device == nullptr);
        // Without a device there is no input to unmute, so the mute bar and the device bar do not
        // appear together.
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

    juce::StandalonePluginHolder& holder;
    NoticeBar muteBar, deviceBar, settingsBar;
    juce::Label deviceStatus;
    juce::TextButton settingsButton;
    juce::Value muteInput;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<PresetBar> presetBar;
};

PedalStandaloneWindow::PedalStandaloneWindow (const juce::String& title, juce::StandalonePluginHolder& holder,
                                              juce::PropertiesFile* settings, const juce::String& settingsNotice)
    : juce::DocumentWindow (title, juce::Colour (0xff16181d), juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton),
      content (std::make_unique<Content> (holder, settings, settingsNotice))
{
    setUsingNativeTitleBar (true);
    // The window does not own the content, but true makes it follow the content's size. That size
    // is already set by the Content constructor, so centring has to come after this line.
    setContentNonOwned (content.get(), true);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

PedalStandaloneWindow::~PedalStandaloneWindow()
{
    // Detaches the content while it still exists; the content member deletes it afterwards.
    clearContentComponent();
}

void PedalStandaloneWindow::closeButtonPressed()
{
    // Asks the application's message loop to end; the window is not deleted inside its own
    // callback.
    juce::JUCEApplication::quit();
}
