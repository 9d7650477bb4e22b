/*
 * Follows MIDI messages from the input callback, through the learnt bindings, to the processor's
 * parameters or to the callbacks that choose presets. The fixture's send delivers a message and
 * then calls handlePending, so its effect can be read as soon as send returns. Bindings and the
 * program change channel live in the shared settings, which is why several tests build a second
 * control on the same settings to see what a new start would read. The last test works on the
 * queue alone, with raw bytes.
 */
#include "pedal/plugin/PedalPluginProcessor.h"
#include "pedal/standalone/MidiControl.h"
#include "products/vornhale/VornhaleDefinition.h"
#include "products/vornhale/VornhaleParameters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pedal;
using namespace vornhale;

// The app's MIDI control with the real pedal processor: messages arrive as a MIDI input delivers
// them and take effect on the message thread.
namespace
{
class MidiControlTest : public testing::Test
{
protected:
    MidiControlTest()
    {
        control.onProgramChange = [this] (int index) { programsChosen.push_back (index); };
        control.onPresetStep = [this] (int direction) { steps.push_back (direction); };
    }

    // Called through the callback interface, as a MIDI input would do it, with no device named.
    // The message has no effect until handlePending takes it up, so leaving out that call would
    // make every check look at old values.
    void send (const juce::MidiMessage& message)
    {
        static_cast<juce::MidiInputCallback&> (control).handleIncomingMidiMessage (nullptr, message);
        control.handlePending();
    }

    void sendController (int controller, int value, int channel = 1) { send (juce::MidiMessage::controllerEvent (channel, controller, value)); }

    // The value sent is 0, which counts as released. The first value of 64 or more afterwards is
    // then a rise, which the footswitch and preset step tests depend on.
    void learn (const juce::String& target, int controller, int channel = 1)
    {
        control.learn (target);
        sendController (controller, 0, channel);
        EXPECT_EQ (control.getLearning(), juce::String()) << "learning " << target;
    }

    // Runs from 0 to 1 whatever the parameter's own range, while plainValueOf gives its own units,
    // such as 2 for the lever's last position.
    float valueOf (const juce::String& id) { return processor.getParameterState().getParameter (id)->getValue(); }
    float plainValueOf (const juce::String& id) { return processor.getParameterState().getRawParameterValue (id)->load(); }

    // The order matters: the settings need the file, and the control needs both the settings and
    // the processor. Members are destroyed in reverse, so the control goes before what it refers
    // to.
    juce::TemporaryFile settingsFile;
    juce::PropertiesFile settings { settingsFile.getFile(), juce::PropertiesFile::Options() };
    PedalPluginProcessor processor { makeVornhaleDefinition() };
    MidiControl control { processor, &settings, "Vornhale MIDI test" };
    std::vector<int> programsChosen, steps;
};

TEST_F (MidiControlTest, AKnobFollowsItsControllerOverItsRangeOnAnyChannel)
{
    // The knobs' parameters keep their values in steps of this.
    const auto knobStep = processor.getParameterState().getParameter ("mix")->getNormalisableRange().interval;
    // With a coarser step, neighbouring controller values could fall on the same knob value, and
    // half a step would be too loose a tolerance to tell them apart.
    ASSERT_LT (knobStep, 1.0f / 127.0f);
    learn ("mix", 20);
    // Learning bound the knob to channel 1 alone, so this has to come after it for the messages on
    // channels 2, 16 and 5 to count.
    control.setChannel ("mix", MidiBindings::anyChannel);
    const struct
    {
        int value, channel;
        float expected;
    } cases[] = { { 127, 1, 1.0f }, { 0, 2, 0.0f }, { 64, 16, 64.0f / 127.0f }, { 1, 5, 1.0f / 127.0f } };

    for (const auto& [value, channel, expected] : cases)
    {
        sendController (20, value, channel);
        // Rounding to the nearest step moves a value by half a step at most. Controller value 64
        // asks for 64 / 127, about 0.504, and not exactly the middle.
        EXPECT_NEAR (valueOf ("mix"), expected, knobStep / 2) << value;
    }

    sendController (21, 127);
    EXPECT_NEAR (valueOf ("mix"), 1.0f / 127.0f, knobStep / 2) << "another controller leaves it alone";
}

// Two devices on different channels that send the same numbers each work their own controls.
TEST_F (MidiControlTest, ABindingHearsTheChannelItWasLearntOnOrAnyWhenSetSo)
{
    learn ("mix", 20, 1);
    learn ("field", 20, 3);
    EXPECT_EQ (control.getBindings().forTarget ("mix")->channel, 1);
    EXPECT_EQ (control.getBindings().forTarget ("field")->channel, 3);
    // Brings both knobs to 0, the starting point for the table. Each row gives both knobs after
    // its message, so a knob that is not addressed must show the value of the row before.
    sendController (20, 0, 1);
    sendController (20, 0, 3);

    const struct
    {
        int channel, value;
        float mix, field;
    } cases[] = { { 1, 127, 1.0f, 0.0f }, { 3, 127, 1.0f, 1.0f }, { 1, 0, 0.0f, 1.0f }, { 2, 127, 0.0f, 1.0f }, { 16, 0, 0.0f, 1.0f } };
    for (const auto& [channel, value, mix, field] : cases)
    {
        sendController (20, value, channel);
        // Exact comparison is possible because 0 and 127 stand for the two ends of the range.
        EXPECT_EQ (valueOf ("mix"), mix) << "channel " << channel << ", value " << value;
        EXPECT_EQ (valueOf ("field"), field) << "channel " << channel << ", value " << value;
    }

    // On any channel, the controller is the same one on channel 3 too: it leaves "field".
    control.setChannel ("mix", MidiBindings::anyChannel);
    EXPECT_EQ (control.getBindings().forTarget ("field"), nullptr);
    for (const auto channel : { 3, 9 })
    {
        sendController (20, 127, channel);
        EXPECT_EQ (valueOf ("mix"), 1.0f) << channel;
        sendController (20, 0, channel);
        EXPECT_EQ (valueOf ("mix"), 0.0f) << channel;
    }

    // Learnt again on one channel, it hears that channel only.
    learn ("mix", 20, 5);
    // The loop left mix at 0, so a message wrongly heard on channel 6 would lift it to 1.
    sendController (20, 127, 6);
    EXPECT_EQ (valueOf ("mix"), 0.0f);
}

// A switch held down on one channel is no press of the same controller on another.
TEST_F (MidiControlTest, APressIsCountedOnItsOwnChannel)
{
    learn ("active", 64, 2);
    control.setChannel ("active", MidiBindings::anyChannel);
    // Channel 1 stays down from here on. If one last value were kept for all channels, the 127 on
    // channel 2 would be no rise and active would stay at 0.
    sendController (64, 127, 1);
    ASSERT_EQ (plainValueOf ("active"), 0.0f);
    sendController (64, 127, 2);
    EXPECT_EQ (plainValueOf ("active"), 1.0f) << "a press on channel 2, which had not been down";
}

TEST_F (MidiControlTest, ProgramChangeIsTakenOnItsChannelOrOnAny)
{
    EXPECT_EQ (control.getProgramChangeChannel(), MidiBindings::anyChannel) << "at first";
    send (juce::MidiMessage::programChange (7, 1));
    control.setProgramChangeChannel (2);
    // Sends programs 11, 12, 13, 26 and 12, of which just the two on channel 2 may pass. The
    // repeated 12 is reported again and not dropped as already chosen.
    for (const auto channel : { 1, 2, 3, 16, 2 })
        send (juce::MidiMessage::programChange (channel, channel + 10));
    EXPECT_EQ (programsChosen, (std::vector<int> { 1, 12, 12 }));

    MidiControl again (processor, &settings, "Vornhale MIDI test again");
    EXPECT_EQ (again.getProgramChangeChannel(), 2) << "kept in the settings";
    // Channels run from 1 to 16. A stored text that is out of range or no number falls back to any
    // channel, the same as a fresh start.
    for (const auto& [stored, read] : { std::pair { "16", 16 }, { "17", MidiBindings::anyChannel }, { "-3", MidiBindings::anyChannel }, { "x", MidiBindings::anyChannel } })
    {
        settings.setValue (MidiControl::programChangeChannelKey, juce::String (stored));
        EXPECT_EQ (MidiControl (processor, &settings, "Vornhale MIDI test read").getProgramChangeChannel(), read) << stored;
    }
}

TEST_F (MidiControlTest, TheLeverTakesThreeRangesOfItsController)
{
    // The borders agree with value * 3 / 128 rounded down: 42 gives 126 / 128 and so 0, 43 gives
    // 129 / 128 and so 1. Passing 42 / 127 on as a normalised value would pick the nearest choice
    // instead, which is 1.
    learn ("mode", 30);
    const struct
    {
        int value, position;
    } cases[] = { { 0, 0 }, { 42, 0 }, { 43, 1 }, { 85, 1 }, { 86, 2 }, { 127, 2 }, { 10, 0 } };

    for (const auto& [value, position] : cases)
    {
        sendController (30, value);
        EXPECT_EQ (plainValueOf ("mode"), (float) position) << value;
    }
}

TEST_F (MidiControlTest, TheFootswitchTogglesOnEachPressOrFollowsThePedalWhenMomentary)
{
    learn ("active", 64);
    // Learning sent a 0 and must not have switched the pedal; the steps below count from this
    // state.
    ASSERT_EQ (plainValueOf ("active"), 1.0f);

    // Each controller value in turn, and where the footswitch must be after it.
    const auto expectSteps = [this] (std::initializer_list<std::pair<int, float>> steps)
    {
        for (const auto& [value, active] : steps)
        {
            sendController (64, value);
            EXPECT_EQ (plainValueOf ("active"), active) << value;
        }
    };

    // Toggled on each rise through 64 only: a release, or a value that stays high, does nothing.
    expectSteps ({ { 127, 0.0f }, { 0, 0.0f }, { 127, 1.0f }, { 100, 1.0f }, { 63, 1.0f }, { 64, 0.0f } });

    // From here the value itself decides: 64 and above is on, anything lower is off. A repeated
    // value changes nothing, so two 63s in a row leave it off.
    control.setMomentary ("active", true);
    expectSteps ({ { 0, 0.0f }, { 127, 1.0f }, { 100, 1.0f }, { 63, 0.0f }, { 63, 0.0f }, { 64, 1.0f } });
}

TEST_F (MidiControlTest, ProgramChangesAndTheTwoStepControllersChoosePresets)
{
    send (juce::MidiMessage::programChange (1, 0));
    send (juce::MidiMessage::programChange (3, 11));
    EXPECT_EQ (programsChosen, (std::vector<int> { 0, 11 }));

    learn (MidiBindings::nextPreset, 80);
    learn (MidiBindings::previousPreset, 81);
    // The third 127 on controller 80 follows another 127 with no release between, so it is no new
    // press. That leaves two steps forward, and the press on 81 gives one back.
    for (const auto& [controller, value] : { std::pair { 80, 127 }, { 80, 0 }, { 80, 127 }, { 80, 127 }, { 81, 127 }, { 81, 0 } })
        sendController (controller, value);
    EXPECT_EQ (steps, (std::vector<int> { 1, 1, -1 }));
}

TEST_F (MidiControlTest, LearningTakesTheNextControllerOnlyAndMovesItFromItsFormerTarget)
{
    control.learn ("field");
    send (juce::MidiMessage::programChange (1, 5));
    send (juce::MidiMessage::noteOn (1, 60, 1.0f));
    // Learning goes on through all of these, so the target is still waiting when controller 7
    // arrives.
    for (const auto controller : { 0, 32, 120, 121, 123 })
        sendController (controller, 0);
    EXPECT_EQ (control.getLearning(), "field") << "still waiting for a controller: bank select and channel mode are not learnt";

    const auto fieldBefore = valueOf ("field");
    // Sent at full value so that a message which was both learnt and applied would push the knob
    // to 1 and be noticed.
    sendController (7, 127);
    EXPECT_EQ (control.getLearning(), juce::String());
    EXPECT_EQ (valueOf ("field"), fieldBefore) << "the controller that is learnt does not also move the knob";

    // A controller on one channel works a single target, so learning it for arc takes it from
    // field. The 0 that follows must reach arc and leave field where it was.
    learn ("arc", 7);
    sendController (7, 0);
    EXPECT_EQ (valueOf ("field"), fieldBefore);
    EXPECT_EQ (valueOf ("arc"), 0.0f);
    EXPECT_EQ (control.getBindings().forTarget ("field"), nullptr);

    control.forget ("arc");
    // Arc stands at 0, so a binding that outlived forget would raise it to 1.
    sendController (7, 127);
    EXPECT_EQ (valueOf ("arc"), 0.0f);
}

// The bindings live in the settings: a new start reads them, and leaves out what it cannot use.
TEST_F (MidiControlTest, BindingsAreKeptInTheSettingsAndReadBackWithWhatCannotBeUsedLeftOut)
{
    learn ("resonance", 12, 4);
    learn ("active", 64);
    control.setMomentary ("active", true);
    control.setChannel ("active", MidiBindings::anyChannel);

    // Built on the same settings while the first control still exists, so the bindings must
    // already be stored there and not wait for it to be destroyed.
    MidiControl again (processor, &settings, "Vornhale MIDI test again");
    ASSERT_EQ (again.getBindings().getAll().size(), 2u);
    EXPECT_EQ (again.getBindings().forTarget ("resonance")->controller, 12);
    EXPECT_EQ (again.getBindings().forTarget ("resonance")->channel, 4);
    EXPECT_TRUE (again.getBindings().forTarget ("active")->momentary);
    EXPECT_EQ (again.getBindings().forTarget ("active")->channel, MidiBindings::anyChannel);

    // As the app kept them before bindings had channels: they go on hearing every channel.
    settings.setValue (MidiControl::settingsKey, juce::String ("<MIDIBINDINGS><BINDING target=\"mix\" controller=\"20\"/></MIDIBINDINGS>"));
    MidiControl older (processor, &settings, "Vornhale MIDI test older");
    ASSERT_NE (older.getBindings().forTarget ("mix"), nullptr);
    EXPECT_EQ (older.getBindings().forTarget ("mix")->channel, MidiBindings::anyChannel);

    const struct
    {
        const char* what;
        const char* text;
        size_t kept;
    } stored[] = {
        { "not XML", "<MIDIBINDINGS><BINDING", 0 },
        { "another element", "<OTHER/>", 0 },
        { "a parameter this pedal does not have", "<MIDIBINDINGS><BINDING target=\"gone\" controller=\"3\"/></MIDIBINDINGS>", 0 },
        { "controllers out of range", "<MIDIBINDINGS><BINDING target=\"mix\" controller=\"128\"/><BINDING target=\"arc\" controller=\"-1\"/>"
                                      "<BINDING target=\"field\"/></MIDIBINDINGS>", 0 },
        { "channels out of range", "<MIDIBINDINGS><BINDING target=\"mix\" controller=\"3\" channel=\"17\"/>"
                                   "<BINDING target=\"arc\" controller=\"4\" channel=\"-1\"/></MIDIBINDINGS>", 0 },
        { "one good among them", "<MIDIBINDINGS><BINDING target=\"mix\" controller=\"300\"/>"
                                 "<BINDING target=\"next preset\" controller=\"5\" channel=\"16\"/></MIDIBINDINGS>", 1 },
    };
    for (const auto& [what, text, kept] : stored)
    {
        // Bad bindings are dropped one by one and the rest kept, as the last row shows: controller
        // 300 goes, "next preset" on channel 16 stays. Text that is not a bindings list yields
        // none.
        settings.setValue (MidiControl::settingsKey, juce::String (text));
        MidiControl reading (processor, &settings, "Vornhale MIDI test read");
        EXPECT_EQ (reading.getBindings().getAll().size(), kept) << what;
    }
}

TEST (MidiControlQueueTest, KeepsControllerAndProgramChangesOnlyAndDropsWhatDoesNotFit)
{
    MidiControlQueue queue;
    // The high half of a status byte gives the kind and the low half the channel, so 0xb3 is a
    // controller on channel 4. Data bytes stay below 0x80, which is why 0x90 cannot be one.
    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool kept;
    } cases[] = {
        { "controller", { 0xb3, 7, 100 }, true },
        { "program change", { 0xc0, 9 }, true },
        { "note on", { 0x90, 60, 100 }, false },
        { "clock", { 0xf8 }, false },
        { "controller cut short", { 0xb0, 7 }, false },
        { "a status byte where data belongs", { 0xb0, 0x90, 1 }, false },
        { "sysex", { 0xf0, 1, 2, 0xf7 }, false },
    };
    for (const auto& [what, bytes, kept] : cases)
        EXPECT_EQ (queue.push (bytes.data(), bytes.size()), kept) << what;

    std::vector<std::uint8_t> taken;
    queue.takeAll ([&] (const MidiControlMessage& message) { taken.insert (taken.end(), { message.status, message.first, message.second }); });
    // What was refused leaves no trace, and the order is that of arrival. A program change has one
    // data byte, so its second one reads as 0.
    EXPECT_EQ (taken, (std::vector<std::uint8_t> { 0xb3, 7, 100, 0xc0, 9, 0 }));

    // A message thread that stalls loses what does not fit, and nothing waits.
    const std::uint8_t controller[] = { 0xb0, 1, 2 };
    int kept = 0;
    // Twice what could fit, with nothing taken in between. The queue holds one message less than
    // its capacity, and push reports each further one as dropped.
    for (int i = 0; i < 2 * MidiControlQueue::capacity; ++i)
        kept += queue.push (controller, 3) ? 1 : 0;
    EXPECT_EQ (kept, MidiControlQueue::capacity - 1);
    int count = 0;
    queue.takeAll ([&] (const MidiControlMessage&) { ++count; });
    // As many come out as push said it kept, so its result can be relied on for counting.
    EXPECT_EQ (count, kept);
    EXPECT_TRUE (queue.push (controller, 3)) << "room again once taken";
}
} // namespace
