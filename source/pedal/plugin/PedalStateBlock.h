#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace pedal
{
// A stored state is applied only when it is whole. JUCE's binary XML reader quietly parses what
// is left of a truncated text, reads past the end of a text that is not valid UTF-8 and loops for
// ever on a processing instruction followed by text inside an element, and JUCE's parameter state
// leaves a parameter that a tree does not name at whatever value it had: without these checks a
// damaged block could crash or hang the host, or leave a mixture of old and stored settings.
namespace PedalStateBlock
{
// A parameter as the state stores it: its id, and the plain value it takes when a stored state
// does not name it.
struct StoredParameter
{
    juce::String id;
    float defaultValue = 0.0f;
};

// The value of every parameter, in the given order, or nothing when the block is damaged or
// foreign. A block
// is read when it is JUCE's binary XML whose text fits inside the block, is strict UTF-8, has no
// processing instruction after the XML declaration and ends with the end of its root; the root is
// of the state's type (in any letter case); and each parameter it names appears once, with a value
// that reads as a finite number. A state saved by a build with fewer parameters names only some of
// them: the others take their defaults. Ids no parameter has, as a later build may store, are
// ignored.
std::optional<std::vector<juce::var>> read (const void* data, int sizeInBytes, const juce::Identifier& stateType,
                                            const std::vector<StoredParameter>& parameters);
} // namespace PedalStateBlock
} // namespace pedal
