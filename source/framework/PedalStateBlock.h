#pragma once

#include "PedalSpecs.h"

#include <juce_core/juce_core.h>

#include <vector>

// A stored state is applied only when it is whole. JUCE's binary XML reader quietly parses what
// is left of a truncated text, reads past the end of a text that is not valid UTF-8, loops for
// ever on a processing instruction followed by text inside an element, and the parameter state
// resets every parameter that a tree does not name to its default: without these checks a damaged
// block could crash or hang the host, or silently replace the user's settings.
namespace PedalStateBlock
{
// The XML text length written in the block's header fits inside the block, the text is UTF-8, and
// its only processing instruction is the XML declaration at its start.
bool holdsReadableText (const void* data, int sizeInBytes);

// Every parameter appears exactly once, with a value that reads as a finite number.
bool namesEveryParameter (const juce::XmlElement& state, const std::vector<ParameterSpec>& parameters);
} // namespace PedalStateBlock
