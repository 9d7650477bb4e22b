#include "PedalStandaloneApp.h"

// The standalone wrapper asks for the app it runs here, in place of JUCE's own.
JUCE_CREATE_APPLICATION_DEFINE (pedal::PedalStandaloneApp)
