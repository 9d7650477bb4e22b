#include <juce_events/juce_events.h>

// JUCE stays initialised until the process ends: libFuzzer exits from inside its own loop, after
// which no JUCE object may be torn down in an order JUCE does not expect.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::initialiseJuce_GUI();
    return 0;
}
