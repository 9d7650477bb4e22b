#include "JackTestServer.h"
#include "FormatsTestSupport.h"

#include "PedalProduct.h"
#include "pedal/plugin/PedalPresetFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

using namespace pedal;

// The standalone app end to end, as a player meets it: through a real audio server (JACK on its
// dummy driver), in a real window (under the test's X display), driven with the mouse.
namespace
{
constexpr int latency = 41;   // the plug-in's at 48 kHz
constexpr int stripHeight = 34;

// Where things are in the window at its opening size: the pedal's editor under the device strip
// and the preset bar.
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
    // pedal's state and the app's own values when given.
    void writeSettings (std::optional<bool> muted, const juce::String& pedalStateXml = {}, const juce::String& presetName = {},
                        const juce::StringPairArray& appValues = {})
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
        if (presetName.isNotEmpty())
            add ("presetName", presetName);
        for (const auto& name : appValues.getAllKeys())
            add (name, appValues[name]);

        ASSERT_TRUE (properties.writeTo (settingsFile));
    }

    void startApp()
    {
        app = std::make_unique<ChildProcessGuard> (juce::StringArray { VORNHALE_UNDER_TEST (APP) }, logs.getFile().getChildFile ("app.log"));
        ASSERT_TRUE (waitUntil ([this] { return windowId().isNotEmpty(); }, 20000)) << log();

        // On a busy machine the window is on the screen a moment before it has laid itself out and
        // takes clicks.
        juce::Thread::sleep (1000);
    }

    void waitForAppPorts()
    {
        ASSERT_TRUE (waitUntil ([] { return JackTestServer::portsOf ("Vornhale", true).size() == 2
                                            && JackTestServer::portsOf ("Vornhale", false).size() == 2; }, 20000)) << log();
    }

    juce::String windowId() const
    {
        return outputOf ({ "xdotool", "search", "--onlyvisible", "--name", "^Vornhale$" }).trim().upToFirstOccurrenceOf ("\n", false, false);
    }

    void click (juce::Point<int> position)
    {
        const auto window = windowId();
        outputOf ({ "xdotool", "mousemove", "--window", window, juce::String (position.x), juce::String (position.y) });
        outputOf ({ "xdotool", "click", "1" });
        // Long enough for a menu to open on a machine busy with other tests.
        juce::Thread::sleep (600);
    }

    // Typed into the window's focused field, and entered.
    void typeAndEnter (const juce::String& text)
    {
        if (text.isNotEmpty())
            outputOf ({ "xdotool", "type", "--delay", "20", text });
        outputOf ({ "xdotool", "key", "Return" });
        juce::Thread::sleep (300);
    }

    juce::Image windowShot() const
    {
        const auto shot = logs.getFile().getChildFile ("window.png");
        outputOf ({ "import", "-window", windowId(), shot.getFullPathName() });
        return juce::ImageFileFormat::loadFrom (shot);
    }

    juce::Colour pixelAt (juce::Point<int> position) const
    {
        const auto image = windowShot();
        return image.isValid() ? image.getPixelAt (position.x, position.y) : juce::Colours::transparentBlack;
    }

    // Plays a plucked tone through the app and records what comes out.
    juce::AudioBuffer<float> playThroughTheApp (juce::AudioBuffer<float>& tone)
    {
        tone = pluckedTone (2, (int) (0.4 * JackTestServer::sampleRate), JackTestServer::sampleRate);
        JackPlayRecord io (2);
        EXPECT_TRUE (io.connect (JackTestServer::portsOf ("Vornhale", true), JackTestServer::portsOf ("Vornhale", false)));
        return io.playAndRecord (tone, 2400);
    }

    static testing::AssertionResult isTheToneDelayedByTheLatency (const juce::AudioBuffer<float>& recorded, const juce::AudioBuffer<float>& tone)
    {
        return sameSamples (recorded, delayedCopy (tone, latency, recorded.getNumSamples()));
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
        const auto output = outputOf ({ VORNHALE_UNDER_TEST (APP), argument }, &exitCodeSeen);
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
    ASSERT_TRUE (everySampleIsFinite (effect));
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

    // The app keeps each choice as it is made; on a busy machine the click takes a while to get
    // there, and the signal must come after it, as a player's Ctrl-C would.
    click (footswitchInEditor.translated (0, stripHeight));
    EXPECT_TRUE (waitUntil ([this] { return savedPedalValue ("active") == "0.0"; }, 10000)) << log();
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

// The preset bar, right above the pedal, with the app's home in a folder of the test's own, so that
// the user's preset folder (~/.vst3/presets/<vendor>/<plug-in>) holds only what the test puts there.
class PresetBar : public StandaloneApp
{
protected:
    static void SetUpTestSuite()
    {
        realHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});
        home().deleteRecursively();
        home().createDirectory();
        setenv ("HOME", home().getFullPathName().toRawUTF8(), 1);
    }

    static void TearDownTestSuite()
    {
        setenv ("HOME", realHome.toRawUTF8(), 1);
        home().deleteRecursively();
    }

    // Of this run alone: test runs of other build folders may be going on beside it.
    static juce::File home()
    {
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vornhale-preset-bar-home-" + juce::String ((int) getpid()));
    }

    void SetUp() override
    {
        StandaloneApp::SetUp();
        userFolder.deleteRecursively();
        ASSERT_TRUE (userFolder.createDirectory());
    }

    // The factory presets in the bar's order: grouped by category, the categories in the order
    // they first come in the table.
    static std::vector<PresetSpec> inMenuOrder()
    {
        const auto presets = makeProductDefinition().factoryPresets;
        juce::StringArray categories;
        for (const auto& preset : presets)
            categories.addIfNotAlreadyThere (preset.category);
        std::vector<PresetSpec> ordered;
        for (const auto& category : categories)
            for (const auto& preset : presets)
                if (preset.category == category)
                    ordered.push_back (preset);
        return ordered;
    }

    // Every control as the app saved it holds the preset's value.
    bool savedValuesAre (const std::vector<float>& values) const
    {
        const auto parameters = makeProductDefinition().parameters;
        for (size_t index = 0; index < parameters.size(); ++index)
        {
            const auto saved = savedPedalValue (parameters[index].id);
            if (saved.isEmpty() || std::abs (saved.getFloatValue() - values[index]) > 1.0e-4f)
                return false;
        }
        return true;
    }

    testing::AssertionResult comesToValuesOf (const PresetSpec& preset) const
    {
        if (waitUntil ([&] { return savedValuesAre (preset.values); }, 5000))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the controls never took the values of " << preset.name;
    }

    juce::Colour noticeRowColour() { return pixelAt ({ 10, noticeRowY }); }

    // The preset's name as the bar shows it, once the bar has looked at the controls again.
    juce::Image nameShown()
    {
        juce::Thread::sleep (500);
        return windowShot().getClippedImage ({ nameButton.x - 150, barY - 10, 300, 20 });
    }

    static bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        if (! a.isValid() || a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // The pedal's state as the app keeps it, with every control at the preset's value.
    static juce::String stateOf (const PresetSpec& preset)
    {
        const auto parameters = makeProductDefinition().parameters;
        juce::String xml = "<STATE>";
        for (size_t index = 0; index < parameters.size(); ++index)
            xml << "<PARAM id=\"" << parameters[index].id << "\" value=\"" << preset.values[index] << "\"/>";
        return xml + "</STATE>";
    }

    static inline juce::String realHome;
    const juce::File userFolder = juce::File ("~/.vst3/presets/Brackwell Audio/Vornhale");

    // The bar's row, and the row of its notices under it.
    static constexpr int barY = stripHeight + stripHeight / 2;
    static constexpr int noticeRowY = 2 * stripHeight + stripHeight / 2;
    const juce::Point<int> previousButton { 21, barY }, nextButton { 52, barY }, nameButton { 268, barY },
        saveAsButton { 515, barY }, deleteButton { 599, barY }, noticeButton { editorWidth - 61, noticeRowY };
    // The menu, in JUCE's look, under the name: a border of 2 pixels, a heading of 33, items of 22.
    const juce::Point<int> secondItemOfTheMenu { nameButton.x, 2 * stripHeight - 4 + 2 + 33 + 22 + 11 };
    // While a name is typed, the bar holds the field and its two buttons.
    const juce::Point<int> cancelButton { 599, barY };
};

TEST_F (PresetBar, PresetsChosenFromTheMenuAndWithNextAndPreviousSetTheTablesValues)
{
    const auto presets = inMenuOrder();
    ASSERT_GE (presets.size(), 3u);
    startServer();
    writeSettings (false);
    startApp();
    waitForAppPorts();

    click (nextButton);
    EXPECT_TRUE (comesToValuesOf (presets[0]));
    click (nextButton);
    EXPECT_TRUE (comesToValuesOf (presets[1]));
    click (previousButton);
    click (previousButton);
    EXPECT_TRUE (comesToValuesOf (presets.back())) << "previous goes round the list";

    // The menu opens under the name: the first category's heading, then its presets.
    ASSERT_EQ (presets[1].category, presets[0].category);
    click (nameButton);
    click (secondItemOfTheMenu);
    EXPECT_TRUE (comesToValuesOf (presets[1]));

    // Once a control moves, the name is marked; choosing the preset again clears the mark.
    const auto unmarked = nameShown();
    click (footswitchInEditor.translated (0, 2 * stripHeight));
    EXPECT_FALSE (sameImages (nameShown(), unmarked)) << "marked";
    click (nameButton);
    click (secondItemOfTheMenu);
    EXPECT_TRUE (sameImages (nameShown(), unmarked)) << "unmarked";

    ASSERT_TRUE (app->signalAndWait (SIGTERM, 10000)) << log();
    EXPECT_EQ (savedSetting ("presetName"), presets[1].name);
}

// A sound saved in the app lands where VST3 hosts find it, and the app comes back with it; names
// that cannot be are refused with a message and make no file.
TEST_F (PresetBar, SavesAUserPresetWhereHostsFindItAndComesBackWithIt)
{
    const auto presets = inMenuOrder();
    startServer();
    writeSettings (false);
    startApp();
    waitForAppPorts();

    const struct
    {
        const char* what;
        juce::String name;
    } badNames[] = {
        { "empty", "" },
        { "too long", juce::String::repeatedString ("x", 65) },
        { "not a file name", "Left/Right" },
        { "a factory preset's", presets[0].name.toLowerCase() },
    };
    for (const auto& [what, name] : badNames)
    {
        SCOPED_TRACE (what);
        click (saveAsButton);
        typeAndEnter (name);
        EXPECT_EQ (noticeRowColour(), juce::Colours::lightpink) << "a message";
        EXPECT_EQ (userFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "no file";
        click (cancelButton);
    }

    click (nextButton);
    ASSERT_TRUE (comesToValuesOf (presets[0]));
    click (saveAsButton);
    typeAndEnter ("My Sound");
    const auto saved = userFolder.getChildFile ("My Sound.vstpreset");
    ASSERT_TRUE (saved.existsAsFile()) << log();
    juce::MemoryBlock bytes;
    saved.loadFileAsData (bytes);
    const auto contents = PedalPresetFile::read (bytes);
    ASSERT_TRUE (contents.has_value());
    EXPECT_EQ (contents->classId, "ABCDEF019182FAEB42726B77566F726E") << "the class id VST3 hosts write for the plug-in";
    EXPECT_EQ (contents->attributes["Name"], "My Sound");

    // Saving over it asks first. (The user's presets come after the factory presets.)
    click (previousButton);
    ASSERT_TRUE (comesToValuesOf (presets.back()));
    click (saveAsButton);
    typeAndEnter ("My Sound");
    EXPECT_EQ (noticeRowColour(), juce::Colours::lightgoldenrodyellow) << "the question";
    juce::MemoryBlock unchanged;
    saved.loadFileAsData (unchanged);
    EXPECT_EQ (unchanged, bytes);
    click (noticeButton);
    juce::MemoryBlock replaced;
    saved.loadFileAsData (replaced);
    EXPECT_NE (replaced, bytes);

    ASSERT_TRUE (app->signalAndWait (SIGTERM, 10000)) << log();
    EXPECT_TRUE (savedValuesAre (presets.back().values));
    startApp();
    waitForAppPorts();
    EXPECT_TRUE (comesToValuesOf (presets.back())) << "the controls as they were left";

    // Delete works on the user's preset only: the app came back with "My Sound" chosen.
    click (deleteButton);
    EXPECT_FALSE (saved.exists());
}

// Files in the folder that are not presets this plug-in can load are never loaded, and the sound
// stays as it was.
TEST_F (PresetBar, DamagedOrForeignFilesInTheFolderNeverChangeTheSound)
{
    const auto presets = inMenuOrder();
    const auto& last = presets.back();
    juce::MemoryBlock state;
    state.fillWith (0x5a);
    state.setSize (64, true);
    const auto foreign = PedalPresetFile::write ("0123456789ABCDEF0123456789ABCDEF", state, {});
    const auto damagedState = PedalPresetFile::write ("ABCDEF019182FAEB42726B77566F726E", state, {});

    ASSERT_TRUE (userFolder.getChildFile ("A Garbage.vstpreset").replaceWithText ("not a preset"));
    ASSERT_TRUE (userFolder.getChildFile ("B Truncated.vstpreset").replaceWithData (damagedState.getData(), 30));
    ASSERT_TRUE (userFolder.getChildFile ("C Foreign.vstpreset").replaceWithData (foreign.getData(), foreign.getSize()));
    ASSERT_TRUE (userFolder.getChildFile ("D Damaged State.vstpreset").replaceWithData (damagedState.getData(), damagedState.getSize()));

    startServer();
    writeSettings (false, stateOf (last), last.name);
    startApp();
    waitForAppPorts();
    ASSERT_TRUE (comesToValuesOf (last));

    // Next passes the files that cannot be read at all, and tries the one that looks like a
    // preset of this plug-in's until its state turns out damaged.
    click (nextButton);
    EXPECT_EQ (noticeRowColour(), juce::Colours::lightpink);
    juce::Thread::sleep (1500);
    EXPECT_TRUE (app->isRunning()) << log();
    EXPECT_TRUE (comesToValuesOf (last));
    ASSERT_TRUE (app->signalAndWait (SIGTERM, 10000)) << log();
    EXPECT_EQ (savedSetting ("presetName"), last.name);
}

// A MIDI foot controller on the JACK server, as a player plugs one in: bindings learnt with a
// right-click in the window and the controller, Program Change and the preset steps.
class MidiFootController : public PresetBar
{
protected:
    void waitForAppMidiPort()
    {
        ASSERT_TRUE (waitUntil ([] { return JackTestServer::portsOf ("Vornhale MIDI", true, JACK_DEFAULT_MIDI_TYPE).size() == 1; }, 20000))
            << log();
    }

    // The app's MIDI port, once the app is on the server, with the test's controller connected.
    void connectController()
    {
        waitForAppMidiPort();
        controller = nullptr;
        controller = std::make_unique<JackMidiSender>();
        ASSERT_TRUE (controller->connectTo (appMidiPort));
    }

    testing::AssertionResult comesToBeConnected() const
    {
        if (waitUntil ([this] { return controller->connections().contains (appMidiPort); }, 10000))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the controller was never connected to the app again\n" << log();
    }

    void startPlaying (const juce::StringPairArray& appValues = {})
    {
        startServer();
        writeSettings (false, {}, {}, appValues);
        startApp();
        waitForAppPorts();
        connectController();
    }

    // The control's menu, and its first item ("Learn MIDI") chosen from the keyboard.
    void learnWithMenuAt (juce::Point<int> position, int button = 3) { useMenuAt (position, button, { "Down", "Return" }); }

    // A menu opened with a click, worked from the keyboard.
    void useMenuAt (juce::Point<int> position, int button, std::initializer_list<const char*> keys)
    {
        const auto window = windowId();
        outputOf ({ "xdotool", "mousemove", "--window", window, juce::String (position.x), juce::String (position.y) });
        outputOf ({ "xdotool", "click", juce::String (button) });
        juce::Thread::sleep (400);
        for (const auto* key : keys)
            outputOf ({ "xdotool", "key", key });
        juce::Thread::sleep (300);
    }

    // A knob's centre in the window: the editor sits under the device strip and the preset bar.
    static juce::Point<int> knobInWindow (const juce::String& parameterId)
    {
        const auto definition = makeProductDefinition();
        const auto scale = (float) editorWidth / (float) definition.skin.area.width;
        for (const auto& knob : definition.skin.knobs)
            if (knob.parameterId == parameterId)
                return { juce::roundToInt ((float) (knob.centreX - definition.skin.area.x) * scale),
                         2 * stripHeight + juce::roundToInt ((float) (knob.centreY - definition.skin.area.y) * scale) };
        return {};
    }

    testing::AssertionResult savedValueComesTo (const juce::String& id, const juce::String& value) const
    {
        if (waitUntil ([&] { return savedPedalValue (id) == value; }, 5000))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << id << " is " << savedPedalValue (id) << ", never " << value;
    }

    void press (int controllerNumber)
    {
        controller->sendController (controllerNumber, 127);
        controller->sendController (controllerNumber, 0);
    }

    std::unique_ptr<JackMidiSender> controller;
    const juce::Point<int> midiButton { 433, stripHeight / 2 };
    static constexpr const char* appMidiPort = "Vornhale MIDI:midi_in";
};

TEST_F (MidiFootController, ALearntControllerMovesItsKnobAndIsStillBoundAfterARestart)
{
    startPlaying();
    learnWithMenuAt (knobInWindow ("mix"));
    controller->sendController (20, 90);
    controller->sendController (20, 127);
    EXPECT_TRUE (savedValueComesTo ("mix", "1.0"));
    controller->sendController (20, 0);
    EXPECT_TRUE (savedValueComesTo ("mix", "0.0"));

    ASSERT_TRUE (app->signalAndWait (SIGTERM, 10000)) << log();
    EXPECT_TRUE (settingsFile.loadFileAsString().contains ("controller=\"20\"")) << "the binding in the settings";

    startApp();
    waitForAppPorts();
    connectController();
    controller->sendController (20, 127);
    EXPECT_TRUE (savedValueComesTo ("mix", "1.0")) << "still bound";
}

// Pressed once, the pedal is off and the app plays the input delayed by the latency; pressed
// again, the effect is back.
TEST_F (MidiFootController, APressTogglesTheFootswitch)
{
    startPlaying();
    learnWithMenuAt (footswitchInEditor.translated (0, 2 * stripHeight));
    controller->sendController (64, 0);

    press (64);
    ASSERT_TRUE (savedValueComesTo ("active", "0.0"));
    juce::AudioBuffer<float> tone;
    EXPECT_TRUE (isTheToneDelayedByTheLatency (playThroughTheApp (tone), tone));

    press (64);
    ASSERT_TRUE (savedValueComesTo ("active", "1.0"));
    EXPECT_FALSE (isTheToneDelayedByTheLatency (playThroughTheApp (tone), tone));
}

// Program Change n chooses the n-th preset of the menu; the controller learnt from the MIDI
// button's menu steps to the next.
TEST_F (MidiFootController, ProgramChangeAndTheNextPresetControllerChoosePresets)
{
    const auto presets = inMenuOrder();
    ASSERT_GE (presets.size(), 6u);
    startPlaying();

    controller->sendProgramChange (4);
    EXPECT_TRUE (comesToValuesOf (presets[4]));
    controller->sendProgramChange (2);
    EXPECT_TRUE (comesToValuesOf (presets[2]));

    learnWithMenuAt (midiButton, 1);
    controller->sendController (21, 0);
    press (21);
    EXPECT_TRUE (comesToValuesOf (presets[3]));
    press (21);
    EXPECT_TRUE (comesToValuesOf (presets[4]));

    // No such preset: nothing changes, also once the app has saved its settings again.
    controller->sendProgramChange (127);
    juce::Thread::sleep (1500);
    EXPECT_TRUE (savedValuesAre (presets[4].values));
}
// Two devices on different channels that send the same numbers: a binding learnt on channel 1
// ignores channel 3, and one kept from before bindings had channels takes both.
TEST_F (MidiFootController, ABindingLearntOnChannelOneIgnoresChannelThreeAndAnAnyChannelBindingTakesBoth)
{
    juce::StringPairArray olderBindings;
    olderBindings.set ("midiBindings", "<MIDIBINDINGS><BINDING target=\"mix\" controller=\"20\"/></MIDIBINDINGS>");
    startPlaying (olderBindings);

    controller->sendController (20, 127, 3);
    EXPECT_TRUE (savedValueComesTo ("mix", "1.0")) << "channel 3";
    controller->sendController (20, 0, 1);
    EXPECT_TRUE (savedValueComesTo ("mix", "0.0")) << "channel 1";

    learnWithMenuAt (footswitchInEditor.translated (0, 2 * stripHeight));
    controller->sendController (64, 0, 1);
    learnWithMenuAt (knobInWindow ("mix"));
    controller->sendController (20, 0, 1);

    // Taken in the order sent: once the footswitch has moved, channel 3's controller has been heard.
    controller->sendController (20, 127, 3);
    press (64);
    ASSERT_TRUE (savedValueComesTo ("active", "0.0"));
    EXPECT_EQ (savedPedalValue ("mix"), "0.0") << "channel 3 moved a binding learnt on channel 1";
    controller->sendController (20, 127, 1);
    EXPECT_TRUE (savedValueComesTo ("mix", "1.0"));

    // "Any channel" from the MIDI button's menu: the second binding (the footswitch's came first),
    // its submenu, the item under "Forget MIDI".
    useMenuAt (midiButton, 1, { "Down", "Down", "Right", "Down", "Return" });
    controller->sendController (20, 0, 3);
    EXPECT_TRUE (savedValueComesTo ("mix", "0.0")) << "channel 3, once set to any channel";
}

// The foot controller stays up while the app restarts, or is plugged in after it: the app patches
// it again by itself. Once the player removes the connection, the app forgets it.
TEST_F (MidiFootController, AControllerPatchedToTheAppIsPatchedAgainAfterARestartAndWhenItAppearsLater)
{
    startPlaying();
    const auto remembered = [this] { return savedSetting ("jackMidiSources") == JackMidiSender::portName(); };
    ASSERT_TRUE (waitUntil (remembered, 10000)) << log();

    ASSERT_TRUE (app->signalAndWait (SIGTERM, 10000)) << log();
    ASSERT_FALSE (controller->connections().contains (appMidiPort));
    startApp();
    waitForAppMidiPort();
    EXPECT_TRUE (comesToBeConnected()) << "after a restart";
    controller->sendProgramChange (1);
    EXPECT_TRUE (comesToValuesOf (inMenuOrder()[1])) << "and it plays the app";

    // Unplugged and plugged in again while the app plays.
    controller = nullptr;
    controller = std::make_unique<JackMidiSender>();
    EXPECT_TRUE (comesToBeConnected()) << "plugged in again";

    // Plugged in only after the app has started.
    ASSERT_TRUE (app->signalAndWait (SIGTERM, 10000)) << log();
    controller = nullptr;
    startApp();
    waitForAppMidiPort();
    controller = std::make_unique<JackMidiSender>();
    EXPECT_TRUE (comesToBeConnected()) << "appearing after the app";
    EXPECT_TRUE (remembered());

    ASSERT_TRUE (controller->disconnectFrom (appMidiPort));
    EXPECT_TRUE (waitUntil ([this] { return savedSetting ("jackMidiSources").isEmpty(); }, 10000)) << "forgotten once the player disconnects it" << log();
}
// A pedalboard with no screen: the app started without a display, with the settings the window
// left, and ended by its service manager.
class Headless : public MidiFootController
{
protected:
    // The test's own display is put back afterwards, for the tests after it.
    struct WithoutDisplay
    {
        WithoutDisplay() { unsetenv ("DISPLAY"); }
        ~WithoutDisplay() { setenv ("DISPLAY", display.toRawUTF8(), 1); }
        const juce::String display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    };

    void startHeadless (const juce::StringArray& options)
    {
        const WithoutDisplay noDisplay;
        juce::StringArray command { VORNHALE_UNDER_TEST (APP), "--headless" };
        command.addArray (options);
        // The log keeps what the earlier starts wrote.
        const auto readyBefore = readyLines().size();
        app = std::make_unique<ChildProcessGuard> (command, logs.getFile().getChildFile ("app.log"));
        ASSERT_TRUE (waitUntil ([&] { return readyLines().size() == readyBefore + 1; }, 20000)) << log();
    }

    juce::String lastReadyLine() const { return readyLines()[readyLines().size() - 1]; }

    juce::StringArray readyLines() const
    {
        juce::StringArray ready;
        for (const auto& line : juce::StringArray::fromLines (log()))
            if (line.startsWith ("vornhale: playing through "))
                ready.add (line);
        return ready;
    }

    // A refused start: its exit code and what it said.
    static std::pair<int, juce::String> refusedStart (const juce::StringArray& options)
    {
        const WithoutDisplay noDisplay;
        juce::StringArray command { VORNHALE_UNDER_TEST (APP), "--headless" };
        command.addArray (options);
        int exitCode = -1;
        const auto output = outputOf (command, &exitCode);
        return { exitCode, output };
    }
};

TEST_F (Headless, WithoutADisplayItAnswersProgramChangeAndALearntControllerAndStopsCleanlyOnSigterm)
{
    const auto presets = inMenuOrder();
    ASSERT_GE (presets.size(), 4u);
    const auto parameters = makeProductDefinition().parameters;
    const auto mix = (size_t) std::distance (parameters.begin(), std::find_if (parameters.begin(), parameters.end(),
                                                                                [] (const ParameterSpec& spec) { return spec.id == "mix"; }));
    ASSERT_LT (mix, parameters.size());

    startServer();
    juce::StringPairArray learnt;
    learnt.set ("midiBindings", "<MIDIBINDINGS><BINDING target=\"mix\" controller=\"20\" channel=\"1\"/></MIDIBINDINGS>");
    writeSettings (false, {}, {}, learnt);
    controller = std::make_unique<JackMidiSender>();
    startHeadless ({ "--midi-port", JackMidiSender::portName() });
    EXPECT_TRUE (lastReadyLine().startsWith ("vornhale: playing through JACK (system, 48000 Hz, 256 samples)")) << lastReadyLine();
    ASSERT_TRUE (comesToBeConnected());

    controller->sendProgramChange (3);
    ASSERT_TRUE (comesToValuesOf (presets[3]));
    // The controller takes the knob to the end away from where the preset left it.
    const auto farEnd = presets[3].values[mix] < 0.5f ? 127 : 0;
    controller->sendController (20, farEnd);
    EXPECT_TRUE (savedValueComesTo ("mix", farEnd == 127 ? "1.0" : "0.0"));

    ASSERT_TRUE (app->signalAndWait (SIGTERM, 10000)) << log();
    EXPECT_EQ (app->getExitStatus(), 0) << log();
    EXPECT_EQ (savedSetting ("presetName"), presets[3].name);
    EXPECT_EQ (savedSetting ("jackMidiSources"), JackMidiSender::portName()) << "the port named on the command line, remembered";
    EXPECT_EQ (readyLines().size(), 1) << "one line, when it was ready";

    // Started again as at the next boot, it comes back with the preset and the controller.
    startHeadless ({});
    EXPECT_TRUE (lastReadyLine().contains ("preset: \"" + presets[3].name + "\"")) << lastReadyLine();
    EXPECT_TRUE (comesToBeConnected());
    ASSERT_TRUE (app->signalAndWait (SIGINT, 10000)) << log();
    EXPECT_EQ (app->getExitStatus(), 0) << log();
}

// A start it cannot make is told in a line and a non-zero exit, and leaves the settings as they were.
TEST_F (Headless, WhatKeepsItFromStartingIsToldWithANonZeroExit)
{
    writeSettings (false);
    const auto written = settingsFile.loadFileAsString();
    const struct
    {
        const char* what;
        juce::StringArray options;
        const char* said;
    } noServer[] = {
        { "JACK asked for, no server", { "--jack" }, "vornhale: the JACK server is not running" },
        { "no server, no sound card", {}, "vornhale: no audio device could be opened" },
    };
    const juce::TemporaryFile emptyAlsaConfiguration;
    emptyAlsaConfiguration.getFile().replaceWithText ("");
    setenv ("ALSA_CONFIG_PATH", emptyAlsaConfiguration.getFile().getFullPathName().toRawUTF8(), 1);
    for (const auto& [what, options, said] : noServer)
    {
        const auto [exitCode, output] = refusedStart (options);
        EXPECT_EQ (exitCode, 1) << what;
        EXPECT_TRUE (output.contains (said)) << what << ": " << output;
        EXPECT_EQ (settingsFile.loadFileAsString(), written) << what << ": the device last chosen is kept";
    }
    unsetenv ("ALSA_CONFIG_PATH");

    startServer();
    // A sound card chosen last and gone now: the running JACK server would be opened instead and
    // saved over the choice at the stop.
    juce::XmlElement cardChosen ("PROPERTIES");
    auto* audioSetup = cardChosen.createNewChildElement ("VALUE");
    audioSetup->setAttribute ("name", "audioSetup");
    audioSetup->setAttribute ("val", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"No Such Card\" audioInputDeviceName=\"No Such Card\"/>");
    ASSERT_TRUE (cardChosen.writeTo (settingsFile));
    const auto cardWritten = settingsFile.loadFileAsString();
    const auto [cardExitCode, cardOutput] = refusedStart ({});
    EXPECT_EQ (cardExitCode, 1);
    EXPECT_TRUE (cardOutput.contains ("vornhale: the audio device last chosen (ALSA No Such Card) cannot be opened")) << cardOutput;
    EXPECT_EQ (settingsFile.loadFileAsString(), cardWritten) << "the device last chosen is kept";
    ASSERT_TRUE (settingsFile.replaceWithText (written));

    const auto [exitCode, output] = refusedStart ({ "--midi-port", "nobody:out" });
    EXPECT_EQ (exitCode, 1);
    EXPECT_TRUE (output.contains ("vornhale: there is no MIDI port \"nobody:out\"")) << output;

    const juce::String damaged ("<PROPERTIES><VALUE name=\"audioSetup\" val=\"");
    ASSERT_TRUE (settingsFile.replaceWithText (damaged));
    const auto [damagedExitCode, damagedOutput] = refusedStart ({});
    EXPECT_EQ (damagedExitCode, 1);
    EXPECT_TRUE (damagedOutput.contains ("cannot be read. It is left as it is")) << damagedOutput;
    EXPECT_EQ (settingsFile.loadFileAsString(), damaged);
    EXPECT_FALSE (settingsFile.getSiblingFile ("Vornhale.settings.damaged").exists());

    EXPECT_EQ (refusedStart ({ "--loud" }).first, 2) << "an unknown argument";
}
} // namespace
