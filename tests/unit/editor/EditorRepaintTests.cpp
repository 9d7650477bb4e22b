#include "EditorTestSupport.h"

#include <array>
#include <thread>

using namespace pedal;
using namespace vornhale;
using namespace editor_test;

namespace
{
// The real editor in a window of the test display. What the skin (with its children) asks the
// window to repaint is recorded on its way there; a probe over the skin sees the window's actual
// paints. The X server also has a window repaint of its own accord (the exposure of a newly mapped
// window, which Xlib may hand over late), so the areas are judged by the requests and the probe
// shows that they reach the screen. Each test starts once the window has painted itself whole.
class EditorInAWindow : public testing::Test
{
protected:
    PedalPluginProcessor processor { makeVornhaleDefinition() };
    PedalPluginEditor editor { processor };
    PedalSkinComponent& skin = editor.getSkin();
    PaintProbe probe { skin };
    std::unique_ptr<RepaintRecorder> recorder = std::make_unique<RepaintRecorder> (skin);
    RepaintRecorder& requests = *recorder;

    // Where the LED overlay draws at the opening width: centre (319.43, 405.14), glow radius 24.
    const juce::Rectangle<int> ledSquare { 295, 381, 49, 49 };
    const juce::Rectangle<int> leverFrame { 477, 175, 57, 77 };

    // Long enough for the skin's timer to look at the parameters several times.
    static constexpr int severalTicks = 6 * PedalSkinComponent::repaintIntervalMilliseconds;

    void SetUp() override
    {
        skin.setCachedComponentImage (recorder.release());   // the skin owns it from here
        editor.addToDesktop (0);
        editor.setVisible (true);
        ASSERT_TRUE (runMessagesUntil ([this] { return probe.painted.contains (skin.getLocalBounds()); }))
            << "the window never painted itself";
        runMessagesFor (severalTicks);
    }

    void TearDown() override { editor.removeFromDesktop(); }

    struct Repainted
    {
        juce::Rectangle<int> requested;   // the bounds of every area asked for
        bool reachedTheScreen = false;    // the window painted all of it
    };

    // Makes a change, waits for the window to paint what it asked for, then watches a while longer
    // for anything else the change might still ask for. (Taken before the test renders the skin
    // itself, which the probe would count too.)
    template <typename Change>
    Repainted repaintedAfter (Change&& change)
    {
        probe.forget();
        requests.requested.clear();
        change();
        runMessagesUntil ([this] { return ! requests.requested.isEmpty() && probe.painted.contains (requests.requested.getBounds()); });
        runMessagesFor (severalTicks);
        return { requests.requested.getBounds(), probe.painted.contains (requests.requested.getBounds()) };
    }

    // A change as automation makes it: from another thread, straight to the parameter.
    void automate (const juce::String& id, float plainValue)
    {
        std::thread host ([&] { setPlainValue (processor, id, plainValue); });
        host.join();
    }
};
} // namespace

TEST_F (EditorInAWindow, AsksForNothingWhileNothingChanges)
{
    requests.requested.clear();
    runMessagesFor (20 * PedalSkinComponent::repaintIntervalMilliseconds);

    EXPECT_TRUE (requests.requested.isEmpty()) << requests.requested.getBounds().toString();
}

TEST_F (EditorInAWindow, AKnobChangedByTheHostRepaintsThatKnobOnly)
{
    const std::array<const char*, 5> knobs { "field", "arc", "frequency", "resonance", "mix" };

    for (size_t index = 0; index < knobs.size(); ++index)
    {
        const auto before = render (skin);
        const auto repainted = repaintedAfter ([&] { automate (knobs[index], 0.9f); });

        EXPECT_EQ (repainted.requested, skin.getKnobSprite (index).getBoundsInParent()) << knobs[index];
        EXPECT_TRUE (repainted.reachedTheScreen) << knobs[index];
        EXPECT_TRUE (repainted.requested.contains (differingArea (before, render (skin)))) << knobs[index];
    }
}

TEST_F (EditorInAWindow, TheLeverRepaintsItsFrameOnlyWhenItsPositionChanges)
{
    struct Case
    {
        float mode;
        bool moves;
    };
    // Mode starts at Coil; 0.3 still rounds to Coil, so its lever does not move.
    const std::array cases { Case { 2.0f, true }, Case { 1.0f, true }, Case { 1.2f, false }, Case { 0.0f, true },
                             Case { 0.3f, false } };

    for (const auto& c : cases)
    {
        const auto before = render (skin);

        if (c.moves)
        {
            const auto repainted = repaintedAfter ([&] { automate ("mode", c.mode); });
            EXPECT_EQ (repainted.requested, leverFrame) << "mode " << c.mode;
            EXPECT_TRUE (repainted.reachedTheScreen) << "mode " << c.mode;
            EXPECT_TRUE (leverFrame.contains (differingArea (before, render (skin)))) << "mode " << c.mode;
        }
        else
        {
            requests.requested.clear();
            automate ("mode", c.mode);
            runMessagesFor (severalTicks);
            EXPECT_TRUE (requests.requested.isEmpty()) << "mode " << c.mode;
        }
    }
}

TEST_F (EditorInAWindow, TheFootSwitchRepaintsTheLedOnlyWhetherClickedOrAutomated)
{
    auto& footSwitch = skin.getFootSwitchArea (0);
    const auto switchAndLed = footSwitch.getBoundsInParent().getUnion (ledSquare);

    const std::array<std::pair<const char*, std::function<void()>>, 4> changes {
        std::pair { "click off", std::function<void()> ([&] { click (footSwitch, centreOf (footSwitch)); }) },
        std::pair { "click on", std::function<void()> ([&] { click (footSwitch, centreOf (footSwitch)); }) },
        std::pair { "automated off", std::function<void()> ([&] { automate ("active", 0.0f); }) },
        std::pair { "automated on", std::function<void()> ([&] { automate ("active", 1.0f); }) },
    };

    for (const auto& [name, change] : changes)
    {
        const auto before = render (skin);
        const auto repainted = repaintedAfter (change);
        const auto changed = differingArea (before, render (skin));

        EXPECT_FALSE (changed.isEmpty()) << name;
        EXPECT_TRUE (repainted.reachedTheScreen) << name;
        EXPECT_TRUE (repainted.requested.contains (changed)) << name;
        EXPECT_TRUE (switchAndLed.contains (repainted.requested)) << name << ": asked for " << repainted.requested.toString();
    }
}
