#pragma once

// JUCE's standalone holder, with the modules its header takes for granted included first, in the
// order JUCE's own standalone wrapper includes them.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
