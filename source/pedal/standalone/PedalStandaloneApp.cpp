/*
 * Runs the pedal as an app in one of three ways, chosen from the command line: with a window,
 * without one, or only to print an answer and end. The first two open the settings, build the
 * plug-in holder on them and start a timer that polls for a quit signal and saves regularly. A
 * start that fails goes through refuseToStart(), whose flag keeps later saves from replacing what
 * the player chose. In each case shutdown() ends the run, taking down the window or the headless
 * pedal before the holder they were built on.
 */
#include "PedalStandaloneApp.h"

#include "pedal/plugin/PedalPluginProcessor.h"

#include <csignal>
#include <iostream>

namespace pedal
{
namespace
{
// The signal handler only records the request; the message thread acts on it.
volatile std::sig_atomic_t quitRequested = 0;

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
// A signal can interrupt the app anywhere, even inside an allocation, so saving or quitting from
// here could deadlock. Storing to a volatile sig_atomic_t is among the few things a handler may
// do.
extern "C" void requestQuit (int)
{
    quitRequested = 1;
}

// JUCE quits on SIGINT without saving the plug-in's state, and SIGTERM would end the app on the
// spot: both now end it as closing its window does. (Elsewhere there are no such signals to take.)
void quitOnTerminalSignals()
{
    // The empty braces zero the flags too, so the handler stays installed after the first signal.
    struct sigaction action {};
    action.sa_handler = requestQuit;
    sigemptyset (&action.sa_mask);
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);
}
#else
void quitOnTerminalSignals() {}
#endif

constexpr int tickMilliseconds = 100;
// Ten ticks of 100 ms: changes are saved about once a second, and a signal is acted on within
// about a tenth of one.
constexpr int ticksBetweenSaves = 10;
} // namespace

// Also passed on to open the settings and, in lower case, shown as the command's name, so a change
// here reaches further than the window's title.
const juce::String PedalStandaloneApp::getApplicationName()
{
    return JucePlugin_Name;
}

const juce::String PedalStandaloneApp::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

void PedalStandaloneApp::initialise (const juce::String&)
{
    // Looked for anywhere among the arguments, so it wins over the others: "--version --headless"
    // goes to startHeadless(), which refuses --version as unknown.
    if (const auto arguments = getCommandLineParameterArray(); arguments.contains ("--headless"))
    {
        startHeadless (arguments);
        return;
    }
    else if (! arguments.isEmpty())
    {
        answerCommandLine (arguments);
        return;
    }

    // With a window the player can be told, so a damaged file is moved aside and the app starts
    // from defaults; startHeadless() leaves such a file alone and refuses.
    settings = openStandaloneSettings (getApplicationName(), DamagedSettings::setAside);

    juce::String settingsNotice;
    if (settings.setAside != juce::File())
        settingsNotice = "The settings file could not be read; it is kept as " + settings.setAside.getFileName()
                         + " and the app started from defaults.";

    // The false leaves the settings in the app's ownership: shutdown() still uses the file after
    // the holder is gone.
    holder = std::make_unique<juce::StandalonePluginHolder> (settings.file.get(), false);
    window = std::make_unique<PedalStandaloneWindow> (getApplicationName(), *holder, settings.file.get(), settingsNotice);

    // Taken over only now that there is a state to save; until here the signals act as they did
    // before.
    quitOnTerminalSignals();
    startTimer (tickMilliseconds);
}

// Asked from a terminal (or by help2man), the app answers and ends before it opens a window, an
// audio device or its settings. It is installed as its name in lower case.
void PedalStandaloneApp::answerCommandLine (const juce::StringArray& arguments)
{
    const auto command = getApplicationName().toLowerCase();
    // The caller has made sure that there is at least one. Later arguments are not looked at:
    // "--version x" prints the version.
    const auto& argument = arguments[0];

    if (argument == "--version")
    {
        std::cout << command << " " << getApplicationVersion() << std::endl;
    }
    else if (argument == "--help" || argument == "-h")
    {
        std::cout << "Usage: " << command << " [--help | --version]\n"
                  << "  or:  " << command << " --headless [--jack] [--midi-port PORT]\n\n"
                  << "Opens the " << getApplicationName() << " pedal as an app of its own, played through JACK or\n"
                  << "ALSA: the input goes through the effect to the output. \"Audio settings...\" in its window\n"
                  << "picks the device, sample rate and block size. At the first start the input is muted, so\n"
                  << "that speakers cannot feed back into a microphone; the bar above the pedal unmutes it.\n"
                  << "Every choice is kept in ~/.config/" << getApplicationName() << ".settings as it is made.\n"
                  << "The preset bar above the pedal chooses presets and saves your own where VST3 hosts\n"
                  << "find them, in ~/.vst3/presets/" << JucePlugin_Manufacturer << "/" << getApplicationName() << "/.\n"
                  << "A MIDI foot controller plays it: enable its input in \"Audio settings...\" (on JACK, connect\n"
                  << "it to the \"" << getApplicationName() << " MIDI\" client), right-click a knob, the lever or the footswitch,\n"
                  << "choose \"Learn MIDI\" and move the controller: it is bound on the controller's channel, and\n"
                  << "the \"MIDI...\" menu sets a binding to any channel. Program Change n chooses the n-th preset\n"
                  << "(on the channel the \"MIDI...\" menu gives, or on any). Controllers connected to the app's\n"
                  << "JACK MIDI port are remembered and connected again when the app starts, and when they appear\n"
                  << "later; one you disconnect is forgotten.\n\n"
                  << "Options:\n"
                  << "  --help            show this text\n"
                  << "  --version         show the version\n"
                  << "  --headless        play without a window (no display needed), for a pedalboard that starts its\n"
                  << "                    sound at boot: through the audio device last chosen, with the MIDI\n"
                  << "                    bindings, Program Change and the preset last chosen. It prints one line\n"
                  << "                    when it is ready and plays until SIGTERM or SIGINT (Ctrl-C), then saves\n"
                  << "                    its settings and ends. When it cannot start (no audio device, a MIDI port\n"
                  << "                    missing or in use, a settings file it cannot read, which it leaves as it\n"
                  << "                    is) it says why and ends with exit code 1.\n"
                  << "  --jack            with --headless: play through the JACK server, whatever was chosen before\n"
                  << "  --midi-port PORT  with --headless: take MIDI from PORT as well, a JACK MIDI port (such as\n"
                  << "                    \"a2j:Foot Controller [20] (capture): MIDI 1\"), which is then remembered,\n"
                  << "                    or one of the system's MIDI inputs by its name\n";
    }
    else
    {
        std::cerr << command << ": unknown argument '" << argument << "' (see --help)" << std::endl;
        // Exit code 2 stands for a wrong command line, here and in startHeadless(), and 1 for a
        // pedal that could not start.
        setApplicationReturnValue (2);
    }

    // shutdown() still runs after this, but without a holder saveEverything() does nothing.
    quit();
}

void PedalStandaloneApp::startHeadless (const juce::StringArray& arguments)
{
    bool throughJack = false;
    juce::String midiPort;
    for (int index = 0; index < arguments.size(); ++index)
    {
        // The argument after --midi-port is taken as the name whatever it says, and the index
        // steps over it so that it is not read as an option. If the option is repeated, the last
        // name counts.
        const auto& argument = arguments[index];
        if (argument == "--jack")
            throughJack = true;
        else if (argument == "--midi-port" && index + 1 < arguments.size())
            midiPort = arguments[++index];
        else if (argument == "--midi-port")
            return refuseToStart ("--midi-port needs the port's name (see --help)", 2);
        else if (argument != "--headless")
            return refuseToStart ("unknown argument '" + argument + "' (see --help)", 2);
    }

    // Opened only after the arguments have been read, so a wrong command line never touches the
    // settings.
    settings = openStandaloneSettings (getApplicationName(), DamagedSettings::leave);
    if (settings.damaged)
        return refuseToStart ("the settings file " + settings.file->getFile().getFullPathName()
                                  + " cannot be read. It is left as it is: mend or remove it, or open the app with its window,"
                                    " which keeps it aside and starts afresh.",
                              1);

    // What the player chose last, read before the holder opens a device: when that device cannot
    // be opened, JUCE falls back to another one, which would be saved over the choice at the stop.
    const auto lastChosenSetup = settings.file->getXmlValue ("audioSetup");
    holder = std::make_unique<juce::StandalonePluginHolder> (settings.file.get(), false);
    // The device last chosen if it was JACK's; otherwise the server's own ports.
    if (const auto* lastChosen = holder->deviceManager.getCurrentAudioDevice(); throughJack && (lastChosen == nullptr || lastChosen->getTypeName() != "JACK"))
        holder->deviceManager.setCurrentAudioDeviceType ("JACK", true);

    // Asked for again, because changing the device type above may have replaced or closed the
    // device seen there.
    const auto* device = holder->deviceManager.getCurrentAudioDevice();
    auto* pedal = dynamic_cast<PedalPluginProcessor*> (holder->processor.get());
    // Comes before the general check for no device, so that a player who gave --jack is told about
    // the server.
    if (throughJack && (device == nullptr || device->getTypeName() != "JACK"))
        return refuseToStart ("the JACK server is not running: start it first", 1);
    if (device == nullptr)
        return refuseToStart ("no audio device could be opened: start the JACK server (and give --jack), or connect a sound card", 1);
    // Only the type is compared, not the device's name: with ALSA stored and JACK opened, the
    // start is refused. With nothing stored the type is empty and whatever device opened is used.
    // A type that is not empty also proves the stored setup is there for the message.
    if (const auto chosenType = lastChosenSetup != nullptr ? lastChosenSetup->getStringAttribute ("deviceType") : juce::String();
        ! throughJack && chosenType.isNotEmpty() && chosenType != device->getTypeName())
        return refuseToStart ("the audio device last chosen (" + chosenType + " "
                                  + lastChosenSetup->getStringAttribute ("audioOutputDeviceName")
                                  + ") cannot be opened: connect it or start it, or give --jack to play through the JACK server",
                              1);
    if (pedal == nullptr)
        return refuseToStart ("this pedal cannot be played without a window", 1);

    // Built on the holder and its processor, so it has to go before them.
    headless = std::make_unique<HeadlessPedal> (*holder, *pedal, settings.file.get());
    // An empty answer means the port was taken; otherwise the text says why not and becomes the
    // refusal.
    if (midiPort.isNotEmpty())
        if (const auto problem = headless->listenTo (midiPort); problem.isNotEmpty())
            return refuseToStart (problem, 1);

    // Printed once nothing can refuse the start any more, and flushed by endl, so a script reading
    // through a pipe sees it at once.
    std::cout << getApplicationName().toLowerCase() << ": " << headless->describe() << std::endl;
    quitOnTerminalSignals();
    startTimer (tickMilliseconds);
}

void PedalStandaloneApp::refuseToStart (const juce::String& why, int exitCode)
{
    std::cerr << getApplicationName().toLowerCase() << ": " << why << std::endl;
    // Set before quit(), since shutdown() reads it to decide what may be written. quit() only asks
    // the message loop to end, so callers have to return right after this.
    refused = true;
    setApplicationReturnValue (exitCode);
    quit();
}

void PedalStandaloneApp::timerCallback()
{
    if (quitRequested != 0)
    {
        // Cleared first, so that a tick arriving before the loop has ended does not ask again.
        // Going through systemRequestedQuit() rather than quit() saves first.
        quitRequested = 0;
        systemRequestedQuit();
        return;
    }

    if (++ticksSinceSaving >= ticksBetweenSaves)
        saveEverything();
}

// A value that has not changed leaves the file untouched, so this costs a write only after a change.
void PedalStandaloneApp::saveEverything()
{
    // Reset ahead of the early return, so the count starts over even when nothing can be saved.
    ticksSinceSaving = 0;

    // After a refused start the holder may be running on a fallback device, and saving that would
    // lose the player's choice.
    if (holder == nullptr || settings.file == nullptr || refused)
        return;

    // The first two calls put the plug-in's and the device's state into the settings in memory;
    // the file is written last so that it holds both.
    holder->savePluginState();
    holder->saveAudioDeviceState();
    settings.file->saveIfNeeded();
}

void PedalStandaloneApp::systemRequestedQuit()
{
    saveEverything();
    quit();
}

void PedalStandaloneApp::shutdown()
{
    // No tick may save while the objects below are going away.
    stopTimer();
    // Needed here as well, since the app can be ended by quit() without passing through
    // systemRequestedQuit().
    saveEverything();
    headless = nullptr;
    window = nullptr;
    // What the holder stores as it goes is written by the last save below. After a refusal the
    // file's changed mark is cleared instead, because a PropertiesFile that still has it saves
    // itself when destroyed.
    holder = nullptr;

    // The holder keeps its device's state as it goes: a start refused (no JACK yet at boot, say)
    // must not replace the device last chosen.
    if (settings.file != nullptr && refused)
        settings.file->setNeedsToBeSaved (false);
    else if (settings.file != nullptr)
        settings.file->saveIfNeeded();
}
} // namespace pedal
