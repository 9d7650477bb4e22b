#include "EditorTestSupport.h"

#include <array>
#include <thread>

using namespace pedal;
using namespace vornhale;
using namespace editor_test;

namespace
{
// The real editor in a window of the test display, with a probe over its skin that sees every
// paint the window makes. Each test starts once the window has painted itself whole and has then
// gone quiet (the X server's exposure of a newly mapped window can bring a second whole paint).
class EditorInAWindow : public testing::Test
{
protected:
    PedalPluginProcessor processor { makeVornhaleDefinition() };
    PedalPluginEditor editor { processor };
    PedalSkinComponent& skin = editor.getSkin();
    PaintProbe probe { skin };

    // Where the LED overlay draws at the opening width: centre (319.43, 405.14), glow radius 24.
    const juce::Rectangle<int> ledSquare { 295, 381, 49, 49 };
    const juce::Rectangle<int> leverFrame { 477, 175, 57, 77 };

    // Long enough for the skin's timer to look at the parameters several times.
    static constexpr int severalTicks = 6 * PedalSkinComponent::repaintIntervalMilliseconds;

    void SetUp() override
    {
        editor.addToDesktop (0);
        editor.setVisible (true);
        ASSERT_TRUE (runMessagesUntil ([this] { return probe.painted.contains (skin.getLocalBounds()); }))
            << "the window never painted itself";

        const auto quietFor = [this] (int milliseconds)
        {
            probe.forget();
            runMessagesFor (milliseconds);
            return probe.paints == 0;
        };
        ASSERT_TRUE (runMessagesUntil ([&] { return quietFor (severalTicks); })) << "the window never went quiet";
    }

    void TearDown() override { editor.removeFromDesktop(); }

    // Makes a change, waits for the window to paint it, then watches a while longer for anything
    // else the change might still paint, and gives the bounds of all that was painted. (Taken
    // before the test renders the skin itself, which the probe would count too.)
    template <typename Change>
    juce::Rectangle<int> paintedAfter (Change&& change)
    {
        probe.forget();
        change();
        EXPECT_TRUE (runMessagesUntil ([this] { return probe.paints > 0; })) << "the change was never painted";
        runMessagesFor (severalTicks);
        return probe.painted;
    }

    // A change as automation makes it: from another thread, straight to the parameter.
    void automate (const juce::String& id, float plainValue)
    {
        std::thread host ([&] { setPlainValue (processor, id, plainValue); });
        host.join();
    }
};
} // namespace

TEST_F (EditorInAWindow, PaintsNothingWhileNothingChanges)
{
    probe.forget();
    runMessagesFor (20 * PedalSkinComponent::repaintIntervalMilliseconds);

    EXPECT_EQ (probe.paints, 0);
}

TEST_F (EditorInAWindow, AKnobChangedByTheHostRepaintsThatKnobOnly)
{
    const std::array<const char*, 5> knobs { "field", "arc", "frequency", "resonance", "mix" };

    for (size_t index = 0; index < knobs.size(); ++index)
    {
        const auto before = render (skin);
        const auto painted = paintedAfter ([&] { automate (knobs[index], 0.9f); });

        EXPECT_EQ (painted, skin.getKnobSprite (index).getBoundsInParent()) << knobs[index];
        EXPECT_TRUE (painted.contains (differingArea (before, render (skin)))) << knobs[index];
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
            const auto painted = paintedAfter ([&] { automate ("mode", c.mode); });
            EXPECT_EQ (painted, leverFrame) << "mode " << c.mode;
            EXPECT_TRUE (leverFrame.contains (differingArea (before, render (skin)))) << "mode " << c.mode;
        }
        else
        {
            probe.forget();
            automate ("mode", c.mode);
            runMessagesFor (severalTicks);
            EXPECT_EQ (probe.paints, 0) << "mode " << c.mode;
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
        const auto painted = paintedAfter (change);
        const auto changed = differingArea (before, render (skin));

        EXPECT_FALSE (changed.isEmpty()) << name;
        EXPECT_TRUE (painted.contains (changed)) << name;
        EXPECT_TRUE (switchAndLed.contains (painted)) << name << ": painted " << painted.toString();
    }
}
