#include "JackTestServer.h"
#include "FormatsTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

// The standalone app end to end, as a player meets it: through a real audio server (JACK on its
// dummy driver), in a real window (under the test's X display), driven with the mouse.
namespace
{
constexpr int latency = 41;   // the plug-in's at 48 kHz
constexpr int stripHeight = 34;

// Where things are in the window at its opening size: the pedal's editor under the device strip.
constexpr int editorWidth = 640;
const juce::Point<int> footswitchInEditor { 320, 467 };
const juce::Point<int> unmuteButton { editorWidth - 61, stripHeight + stripHeight / 2 };

class StandaloneApp : public testing::Test
{
protected:
    void SetUp() override
    {
        logs.getFile().createDirectory();
        settingsFile.getParentDirectory().createDirectory();
        settingsFile.deleteFile();
    }

    void startServer()
    {
        server = std::make_unique<JackTestServer> (logs.getFile());
        ASSERT_TRUE (server->isReady()) << logs.getFile().getChildFile ("jackd.log").loadFileAsString();
    }

    // The settings JUCE's standalone holder reads: JACK as the device, muting as given, and the
    // pedal's state when given.
    void writeSettings (std::optional<bool> muted, const juce::String& pedalStateXml = {})
    {
        juce::XmlElement properties ("PROPERTIES");
        const auto add = [&] (const juce::String& name, const juce::String& value)
        {
            auto* entry = properties.createNewChildElement ("VALUE");
            entry->setAttribute ("name", name);
            entry->setAttribute ("val", value);
        };

        add ("audioSetup", "<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" audioInputDeviceName=\"system\""
                           " audioDeviceRate=\"48000\" audioDeviceBufferSize=\"256\"/>");
        if (muted.has_value())
            add ("shouldMuteInput", *muted ? "1" : "0");
        if (pedalStateXml.isNotEmpty())
        {
            juce::MemoryBlock block;
            juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (pedalStateXml), block);
            add ("filterState", block.toBase64Encoding());
        }

        ASSERT_TRUE (properties.writeTo (settingsFile));
    }

    void startApp()
    {
        app = std::make_unique<ChildProcessGuard> (juce::StringArray { appUnderTest() }, logs.getFile().getChildFile ("app.log"));
        ASSERT_TRUE (waitUntil ([this] { return windowId().isNotEmpty(); }, 20000)) << log();
    }

    void waitForAppPorts()
    {
        ASSERT_TRUE (waitUntil ([] { return JackTestServer::portsOf ("Vornhale", true).size() == 2
                                            && JackTestServer::portsOf ("Vornhale", false).size() == 2; }, 20000)) << log();
    }

    juce::String windowId() const
    {
        return outputOf ({ "xdotool", "search", "--name", "^Vornhale$" }).trim().upToFirstOccurrenceOf ("\n", false, false);
    }

    void click (juce::Point<int> position)
    {
        const auto window = windowId();
        outputOf ({ "xdotool", "mousemove", "--window", window, juce::String (position.x), juce::String (position.y) });
        outputOf ({ "xdotool", "click", "1" });
        juce::Thread::sleep (300);
    }

    juce::Colour pixelAt (juce::Point<int> position) const
    {
        const auto shot = logs.getFile().getChildFile ("window.png");
        outputOf ({ "import", "-window", windowId(), shot.getFullPathName() });
        const auto image = juce::ImageFileFormat::loadFrom (shot);
        return image.isValid() ? image.getPixelAt (position.x, position.y) : juce::Colours::transparentBlack;
    }

    // Plays a plucked tone through the app and records what comes out.
    juce::AudioBuffer<float> playThroughTheApp (juce::AudioBuffer<float>& tone)
    {
        tone = pluckedTone ((int) (0.4 * JackTestServer::sampleRate), JackTestServer::sampleRate);
        JackPlayRecord io (2);
        EXPECT_TRUE (io.connect (JackTestServer::portsOf ("Vornhale", true), JackTestServer::portsOf ("Vornhale", false)));
        return io.playAndRecord (tone, 2400);
    }

    static testing::AssertionResult isTheToneDelayedByTheLatency (const juce::AudioBuffer<float>& recorded, const juce::AudioBuffer<float>& tone)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < recorded.getNumSamples(); ++i)
            {
                const auto source = i - latency;
                const auto expected = source >= 0 && source < tone.getNumSamples() ? tone.getSample (channel, source) : 0.0f;
                if (recorded.getSample (channel, i) != expected)
                    return testing::AssertionFailure() << "channel " << channel << ", sample " << i << ": "
                                                       << recorded.getSample (channel, i) << " where the tone delayed has " << expected;
            }
        return testing::AssertionSuccess();
    }

    static float peakOf (const juce::AudioBuffer<float>& audio) { return audio.getMagnitude (0, audio.getNumSamples()); }

    juce::String log() const { return logs.getFile().getChildFile ("app.log").loadFileAsString(); }

    // The pedal's state as the app saved it.
    juce::String savedPedalValue (const juce::String& id) const
    {
        const auto settings = juce::parseXML (settingsFile);
        juce::MemoryBlock block;
        if (settings == nullptr)
            return {};
        for (const auto* entry : settings->getChildIterator())
            if (entry->getStringAttribute ("name") == "filterState")
                block.fromBase64Encoding (entry->getStringAttribute ("val"));
        const auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        if (state == nullptr)
            return {};
        const auto* param = state->getChildByAttribute ("id", id);
        return param != nullptr ? param->getStringAttribute ("value") : juce::String();
    }

    juce::String savedSetting (const juce::String& name) const
    {
        if (const auto settings = juce::parseXML (settingsFile))
            for (const auto* entry : settings->getChildIterator())
                if (entry->getStringAttribute ("name") == name)
                    return entry->getStringAttribute ("val");
        return {};
    }

    juce::TemporaryFile logs;
    const juce::File settingsFile = juce::File ("~/.config/Vornhale.settings");
    std::unique_ptr<JackTestServer> server;
    std::unique_ptr<ChildProcessGuard> app;
};

// Asked from a terminal, the app answers and ends.
TEST (StandaloneAppCommandLine, AnswersVersionAndHelpAndRefusesAnythingElse)
{
    const struct
    {
        const char* argument;
        int exitCode;
        const char* firstLine;
    } cases[] = {
        { "--version", 0, "vornhale 0.3.0" },
        { "--help", 0, "Usage: vornhale [--help | --version]" },
        { "--bogus", 2, "vornhale: unknown argument '--bogus' (see --help)" },
    };

    for (const auto& [argument, exitCode, firstLine] : cases)
    {
        int exitCodeSeen = -1;
        const auto output = outputOf ({ appUnderTest(), argument }, &exitCodeSeen);
        EXPECT_EQ (exitCodeSeen, exitCode) << argument;
        EXPECT_EQ (juce::StringArray::fromLines (output)[0], firstLine) << argument;
    }
}

TEST_F (StandaloneApp, PlaysTheEffectThroughJackAndSwitchedOffTheInputDelayedByTheLatency)
{
    startServer();
    writeSettings (false);
    startApp();
    waitForAppPorts();

    juce::AudioBuffer<float> tone;
    const auto effect = playThroughTheApp (tone);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < effect.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (effect.getSample (channel, i)));
    EXPECT_GT (peakOf (effect), 0.05f);
    EXPECT_FALSE (isTheToneDelayedByTheLatency (effect, tone));
    ASSERT_TRUE (app->signalAndWait (SIGTERM, 10000));

    writeSettings (false, "<STATE><PARAM id=\"active\" value=\"0\"/></STATE>");
    startApp();
    waitForAppPorts();
    EXPECT_TRUE (isTheToneDelayedByTheLatency (playThroughTheApp (tone), tone));
}

// Muted at first, so that speakers cannot feed back into a microphone; the bar's button unmutes,
// and the choice is kept.
TEST_F (StandaloneApp, StartsMutedUntilTheBarUnmutesAndKeepsTheChoice)
{
    startServer();
    writeSettings (std::nullopt);
    startApp();
    waitForAppPorts();

    juce::AudioBuffer<float> tone;
    EXPECT_LT (peakOf (playThroughTheApp (tone)), 1.0e-6f) << "muted";
    EXPECT_EQ (pixelAt ({ 10, stripHeight + 10 }), juce::Colours::lightgoldenrodyellow);

    click (unmuteButton);
    EXPECT_GT (peakOf (playThroughTheApp (tone)), 0.05f) << "unmuted";

    ASSERT_TRUE (app->signalAndWait (SIGINT, 10000));
    EXPECT_EQ (savedSetting ("shouldMuteInput"), "0");
}

// The player switches the pedal off in the window, and the app is ended from a terminal: opened
// again, the pedal is still off.
TEST_F (StandaloneApp, TheFootswitchSetInTheWindowSurvivesSigint)
{
    startServer();
    writeSettings (false);
    startApp();
    waitForAppPorts();

    click (footswitchInEditor.translated (0, stripHeight));
    ASSERT_TRUE (app->signalAndWait (SIGINT, 10000)) << log();
    EXPECT_EQ (app->getExitStatus(), 0);
    EXPECT_EQ (savedPedalValue ("active"), "0.0");

    startApp();
    waitForAppPorts();
    juce::AudioBuffer<float> tone;
    EXPECT_TRUE (isTheToneDelayedByTheLatency (playThroughTheApp (tone), tone)) << "the pedal came back switched off";
}

// No server and no sound card: the app still opens, shows the pedal and says what is missing.
TEST_F (StandaloneApp, WithoutAnyAudioDeviceItOpensAndSaysSo)
{
    // An empty ALSA configuration hides any sound card, as on a machine without one.
    const juce::TemporaryFile emptyAlsaConfiguration;
    emptyAlsaConfiguration.getFile().replaceWithText ("");
    setenv ("ALSA_CONFIG_PATH", emptyAlsaConfiguration.getFile().getFullPathName().toRawUTF8(), 1);
    writeSettings (false);
    startApp();
    unsetenv ("ALSA_CONFIG_PATH");

    juce::Thread::sleep (1500);
    EXPECT_TRUE (app->isRunning()) << log();
    EXPECT_EQ (pixelAt ({ 10, stripHeight + 10 }), juce::Colours::lightsalmon) << "the no-device bar";
    ASSERT_TRUE (app->signalAndWait (SIGTERM, 10000));
    EXPECT_EQ (app->getExitStatus(), 0);
}

TEST_F (StandaloneApp, ADamagedSettingsFileIsKeptBesideItAndTheAppStartsFromDefaults)
{
    startServer();
    const juce::String damaged ("<PROPERTIES><VALUE name=\"audioSetup\" val=\"");
    ASSERT_TRUE (settingsFile.replaceWithText (damaged));

    startApp();
    juce::Thread::sleep (1500);
    EXPECT_TRUE (app->isRunning()) << log();
    EXPECT_EQ (pixelAt ({ 10, stripHeight + 10 }), juce::Colours::lightblue) << "the bar that tells of it";
    ASSERT_TRUE (app->signalAndWait (SIGTERM, 10000));

    const auto keptAside = settingsFile.getSiblingFile ("Vornhale.settings.damaged");
    EXPECT_EQ (keptAside.loadFileAsString(), damaged);
    EXPECT_NE (juce::parseXML (settingsFile), nullptr) << "a fresh settings file";
    EXPECT_EQ (savedPedalValue ("active"), "1.0");
}
} // namespace
