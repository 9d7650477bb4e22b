#include "JackTestServer.h"
#include "FormatsTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

// jalv, the LV2 project's own host, runs the LV2 plug-in as a JACK client: its ports appear,
// audio passes through it, and JACK knows the delay the plug-in reports.
namespace
{
// jalv on a JACK server of the test's own, given `controls` (SYM=VAL) on its command line, with a
// player and a recorder for its ports.
class JalvOnJack
{
public:
    explicit JalvOnJack (const juce::StringArray& controls = {})
        : jalv (commandWith (controls), logs.getFile().getChildFile ("jalv.log"))
    {
    }

    // Once jalv's ports are there, connected to the player and the recorder.
    testing::AssertionResult isPlaying()
    {
        if (! server.isReady())
            return testing::AssertionFailure() << logs.getFile().getChildFile ("jackd.log").loadFileAsString();

        io.emplace (2);
        const auto portsAppeared = waitUntil ([] { return JackTestServer::portsOf ("vornhale-jalv", true).size() == 2
                                                          && JackTestServer::portsOf ("vornhale-jalv", false).size() == 2; }, 20000);
        if (! portsAppeared || ! io->connect (JackTestServer::portsOf ("vornhale-jalv", true), JackTestServer::portsOf ("vornhale-jalv", false)))
            return testing::AssertionFailure() << logs.getFile().getChildFile ("jalv.log").loadFileAsString();

        return testing::AssertionSuccess();
    }

private:
    static juce::StringArray commandWith (const juce::StringArray& controls)
    {
        juce::StringArray command { "jalv", "-n", "vornhale-jalv", "-x" };
        for (const auto& control : controls)
            command.addArray ({ "-c", control });
        command.add (VORNHALE_LV2_URI);
        return command;
    }

    const juce::TemporaryFile logs;
    const bool logsFolderMade = logs.getFile().createDirectory();
    const JackTestServer server { logs.getFile() };
    const ChildProcessGuard jalv;

public:
    // A player and a recorder, made once the server runs.
    std::optional<JackPlayRecord> io;
};

TEST (Jalv, RunsTheLv2PluginOnJack)
{
    JalvOnJack jalv;
    ASSERT_TRUE (jalv.isPlaying());

    const auto tone = pluckedTone (2, (int) (0.5 * JackTestServer::sampleRate), JackTestServer::sampleRate);
    const auto recorded = jalv.io->playAndRecord (tone, 4800);

    ASSERT_TRUE (everySampleIsFinite (recorded));
    float difference = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < std::min (recorded.getNumSamples(), tone.getNumSamples()); ++i)
            difference = std::max (difference, std::abs (recorded.getSample (channel, i) - tone.getSample (channel, i)));
    EXPECT_GT (recorded.getMagnitude (0, recorded.getNumSamples()), 0.05f) << "audio passes";
    EXPECT_GT (difference, 0.05f) << "and is the effect, not the input";

    // With nothing delaying the player and the recorder, all the latency JACK has for jalv's ports is
    // the plug-in's: once from the source on to its outputs, once from its inputs on to the
    // listener. (jalv 1.6 puts these on the other side of the plug-in than JACK's documentation
    // does, so the sum over both sides is what holds.)
    const auto totalLatency = []
    {
        int total = 0;
        for (const bool inputs : { true, false })
            for (const bool capture : { true, false })
                total += JackTestServer::latencyOf (JackTestServer::portsOf ("vornhale-jalv", inputs)[0], capture);
        return total;
    };
    EXPECT_TRUE (waitUntil ([&] { return totalLatency() == 2 * 41; }, 5000)) << "latency on jalv's ports " << totalLatency();
}

// Zynthian runs one jalv per plug-in and sets its controls by their port symbols: the footswitch
// set off that way passes the input, delayed by the latency and nothing else.
TEST (Jalv, SetsAControlByItsSymbol)
{
    JalvOnJack jalv ({ "active=0", "field=0.9" });
    ASSERT_TRUE (jalv.isPlaying());

    const auto tone = pluckedTone (2, (int) (0.5 * JackTestServer::sampleRate), JackTestServer::sampleRate);
    const auto recorded = jalv.io->playAndRecord (tone, 4800);
    EXPECT_TRUE (sameSamples (recorded, delayedCopy (tone, 41, recorded.getNumSamples())));
}
} // namespace
