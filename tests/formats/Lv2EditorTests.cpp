#include "ChildProcessGuard.h"
#include "FormatsTestSupport.h"
#include "../common/HostedPlugin.h"

#include "products/vornhale/VornhaleDefinition.h"

#include <gtest/gtest.h>

#include <atomic>

// JUCE's message loop, one message at a time, as a host's main loop runs it.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// The LV2's editor in JUCE's LV2 host, on the display the tests run under: it opens; a click on
// its footswitch reaches the host as a write of the footswitch's port (which JUCE's host offers as
// its bypass), touched and let go as one gesture; and a value the host gives that port reaches the
// editor, whose LED follows.
namespace lv2_editor
{
// Runs the host's message loop, and a block of silence through the plug-in now and then (JUCE's
// LV2 host passes the editor's port writes to the plug-in as it processes), until the condition
// holds or the time is up.
template <typename Condition>
bool hostRunsUntil (juce::AudioPluginInstance& plugin, Condition&& condition, int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    juce::AudioBuffer<float> silence (2, 512);
    juce::MidiBuffer midi;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        if (condition())
            return true;

        while (juce::detail::dispatchNextMessageOnSystemQueue (true))
        {
        }
        silence.clear();
        plugin.processBlock (silence, midi);
        juce::Thread::sleep (10);
    }
    return condition();
}

// How bright the screen is around a point, as the X server draws it now.
float brightnessAround (juce::Point<int> centre)
{
    const juce::TemporaryFile shot (".png");
    outputOf ({ "import", "-window", "root", "-crop", "9x9+" + juce::String (centre.x - 4) + "+" + juce::String (centre.y - 4),
                shot.getFile().getFullPathName() });
    const auto image = juce::ImageFileFormat::loadFrom (shot.getFile());
    float sum = 0.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getBrightness();
    return sum;
}

// The gestures the host hears on a parameter.
struct GestureCount final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }

    std::atomic<int> begun { 0 }, ended { 0 };
};

TEST (Lv2Editor, OpensAndTalksToTheHostThroughThePorts)
{
    juce::LV2PluginFormat format;
    const auto plugin = loadBuiltPlugin (format, VORNHALE_UNDER_TEST (LV2));
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    // The host's loop runs a moment first, as a host's does between loading a plug-in and opening
    // its editor (opened in the same moment as the new instance, the editor was seen to stay black
    // now and then).
    hostRunsUntil (*plugin, [] { return false; }, 500);

    // In a window of the host's, as JUCE's plug-in host shows editors.
    const std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr) << "the editor opens";
    juce::Component window;
    window.setBounds (40, 40, editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    window.addToDesktop (0);
    window.setVisible (true);

    const auto definition = vornhale::makeVornhaleDefinition();
    const auto& footSwitch = definition.skin.footSwitches.front();
    const auto& skin = definition.skin.area;
    const auto onScreen = [&] (int x, int y)
    {
        const auto scale = (float) editor->getWidth() / (float) skin.width;
        return editor->getScreenPosition() + juce::Point<int> (juce::roundToInt ((float) (x - skin.x) * scale),
                                                               juce::roundToInt ((float) (y - skin.y) * scale));
    };
    const auto led = [&] { return onScreen (footSwitch.ledCentreX, footSwitch.ledCentreY); };

    // The plug-in's editor draws in a window of its own inside the host's, once the host has run:
    // its LED is lit, and stays as it is from one look to the next.
    float lit = 0.0f;
    const auto drawn = [&]
    {
        const auto previous = lit;
        lit = editor->isShowing() ? brightnessAround (led()) : 0.0f;
        return lit > 0.0f && juce::exactlyEqual (lit, previous);
    };
    ASSERT_TRUE (hostRunsUntil (*plugin, drawn, 10000)) << "the editor draws its LED at " << led().toString();

    GestureCount gestures;
    bypass->addListener (&gestures);
    const auto button = onScreen (footSwitch.centreX, footSwitch.centreY);
    outputOf ({ "xdotool", "mousemove", juce::String (button.x), juce::String (button.y) });
    outputOf ({ "xdotool", "click", "1" });
    EXPECT_TRUE (hostRunsUntil (*plugin, [&] { return bypass->getValue() > 0.5f; }, 10000)) << "the click reaches the host";
    EXPECT_TRUE (hostRunsUntil (*plugin, [&] { return gestures.begun == 1 && gestures.ended == 1; }, 10000))
        << "as one gesture, touched and let go: " << gestures.begun << " begun, " << gestures.ended << " ended";

    float dark = lit;
    EXPECT_TRUE (hostRunsUntil (*plugin, [&] { return (dark = brightnessAround (led())) < lit; }, 10000))
        << "the LED goes dark: " << dark << " against " << lit;

    bypass->setValueNotifyingHost (0.0f);
    float relit = dark;
    EXPECT_TRUE (hostRunsUntil (*plugin, [&] { return (relit = brightnessAround (led())) > dark; }, 10000))
        << "the host's value reaches the editor: " << relit << " against " << dark;
    EXPECT_EQ (bypass->getValue(), 0.0f) << "and goes no further back";
    bypass->removeListener (&gestures);
}
} // namespace lv2_editor
