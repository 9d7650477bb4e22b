#include "JackTestServer.h"
#include "FormatsTestSupport.h"

#include <gtest/gtest.h>

// jalv, the LV2 project's own host, runs the LV2 plug-in as a JACK client: its ports appear,
// audio passes through it, and JACK knows the delay the plug-in reports.
namespace
{
TEST (Jalv, RunsTheLv2PluginOnJack)
{
    const juce::TemporaryFile logs;
    logs.getFile().createDirectory();
    const JackTestServer server (logs.getFile());
    ASSERT_TRUE (server.isReady()) << logs.getFile().getChildFile ("jackd.log").loadFileAsString();

    const ChildProcessGuard jalv ({ "jalv", "-n", "vornhale-jalv", "-x", VORNHALE_LV2_URI }, logs.getFile().getChildFile ("jalv.log"));
    const auto portsAppeared = waitUntil ([] { return JackTestServer::portsOf ("vornhale-jalv", true).size() == 2
                                                      && JackTestServer::portsOf ("vornhale-jalv", false).size() == 2; }, 20000);
    ASSERT_TRUE (portsAppeared) << logs.getFile().getChildFile ("jalv.log").loadFileAsString();

    JackPlayRecord io (2);
    ASSERT_TRUE (io.connect (JackTestServer::portsOf ("vornhale-jalv", true), JackTestServer::portsOf ("vornhale-jalv", false)));

    const auto tone = pluckedTone (2, (int) (0.5 * JackTestServer::sampleRate), JackTestServer::sampleRate);
    const auto recorded = io.playAndRecord (tone, 4800);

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
    const juce::TemporaryFile logs;
    logs.getFile().createDirectory();
    const JackTestServer server (logs.getFile());
    ASSERT_TRUE (server.isReady()) << logs.getFile().getChildFile ("jackd.log").loadFileAsString();

    const ChildProcessGuard jalv ({ "jalv", "-n", "vornhale-jalv", "-x", "-c", "active=0", "-c", "field=0.9", VORNHALE_LV2_URI },
                                  logs.getFile().getChildFile ("jalv.log"));
    const auto portsAppeared = waitUntil ([] { return JackTestServer::portsOf ("vornhale-jalv", true).size() == 2
                                                      && JackTestServer::portsOf ("vornhale-jalv", false).size() == 2; }, 20000);
    ASSERT_TRUE (portsAppeared) << logs.getFile().getChildFile ("jalv.log").loadFileAsString();

    JackPlayRecord io (2);
    ASSERT_TRUE (io.connect (JackTestServer::portsOf ("vornhale-jalv", true), JackTestServer::portsOf ("vornhale-jalv", false)));

    const auto tone = pluckedTone (2, (int) (0.5 * JackTestServer::sampleRate), JackTestServer::sampleRate);
    const auto recorded = io.playAndRecord (tone, 4800);
    EXPECT_TRUE (sameSamples (recorded, delayedCopy (tone, 41, recorded.getNumSamples())));
}
} // namespace
