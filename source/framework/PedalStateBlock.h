#pragma once

#include "PedalSpecs.h"

#include <juce_core/juce_core.h>

#include <vector>

// A stored state is applied only when it is whole. JUCE's binary XML reader quietly parses what
// is left of a truncated text, and the parameter state resets every parameter that a tree does not
// name to its default, so without these checks a damaged block would silently replace the user's
// settings with defaults or zeros.
namespace PedalStateBlock
{
// The XML text length written in the block's header must fit inside the block.
bool holdsWholeText (const void* data, int sizeInBytes);

// Every parameter appears exactly once, with a value that reads as a finite number.
bool namesEveryParameter (const juce::XmlElement& state, const std::vector<ParameterSpec>& parameters);
} // namespace PedalStateBlock
