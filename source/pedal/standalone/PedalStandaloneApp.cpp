#include "PedalStandaloneApp.h"

#include <csignal>
#include <iostream>

namespace pedal
{
namespace
{
// The signal handler only records the request; the message thread acts on it.
volatile std::sig_atomic_t quitRequested = 0;

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
extern "C" void requestQuit (int)
{
    quitRequested = 1;
}

// JUCE quits on SIGINT without saving the plug-in's state, and SIGTERM would end the app on the
// spot: both now end it as closing its window does. (Elsewhere there are no such signals to take.)
void quitOnTerminalSignals()
{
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
constexpr int ticksBetweenSaves = 10;
} // namespace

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
    if (const auto arguments = getCommandLineParameterArray(); ! arguments.isEmpty())
    {
        answerCommandLine (arguments);
        return;
    }

    settings = openStandaloneSettings (getApplicationName());

    juce::String settingsNotice;
    if (settings.setAside != juce::File())
        settingsNotice = "The settings file could not be read; it is kept as " + settings.setAside.getFileName()
                         + " and the app started from defaults.";

    holder = std::make_unique<juce::StandalonePluginHolder> (settings.file.get(), false);
    window = std::make_unique<PedalStandaloneWindow> (getApplicationName(), *holder, settings.file.get(), settingsNotice);

    quitOnTerminalSignals();
    startTimer (tickMilliseconds);
}

// Asked from a terminal (or by help2man), the app answers and ends before it opens a window, an
// audio device or its settings. It is installed as its name in lower case.
void PedalStandaloneApp::answerCommandLine (const juce::StringArray& arguments)
{
    const auto command = getApplicationName().toLowerCase();
    const auto& argument = arguments[0];

    if (argument == "--version")
    {
        std::cout << command << " " << getApplicationVersion() << std::endl;
    }
    else if (argument == "--help" || argument == "-h")
    {
        std::cout << "Usage: " << command << " [--help | --version]\n\n"
                  << "Opens the " << getApplicationName() << " pedal as an app of its own, played through JACK or\n"
                  << "ALSA: the input goes through the effect to the output. \"Audio settings...\" in its window\n"
                  << "picks the device, sample rate and block size. At the first start the input is muted, so\n"
                  << "that speakers cannot feed back into a microphone; the bar above the pedal unmutes it.\n"
                  << "Every choice is kept in ~/.config/" << getApplicationName() << ".settings as it is made.\n"
                  << "The preset bar above the pedal chooses presets and saves your own where VST3 hosts\n"
                  << "find them, in ~/.vst3/presets/" << JucePlugin_Manufacturer << "/" << getApplicationName() << "/.\n"
                  << "A MIDI foot controller plays it: enable its input in \"Audio settings...\" (on JACK, connect\n"
                  << "it to the \"" << getApplicationName() << " MIDI\" client), right-click a knob, the lever or the footswitch,\n"
                  << "choose \"Learn MIDI\" and move the controller. Program Change n chooses the n-th preset.\n\n"
                  << "Options:\n"
                  << "  --help     show this text\n"
                  << "  --version  show the version\n";
    }
    else
    {
        std::cerr << command << ": unknown argument '" << argument << "' (see --help)" << std::endl;
        setApplicationReturnValue (2);
    }

    quit();
}

void PedalStandaloneApp::timerCallback()
{
    if (quitRequested != 0)
    {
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
    ticksSinceSaving = 0;

    if (holder == nullptr || settings.file == nullptr)
        return;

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
    stopTimer();
    saveEverything();
    window = nullptr;
    holder = nullptr;

    if (settings.file != nullptr)
        settings.file->saveIfNeeded();
}
} // namespace pedal
