#include "PedalStateBlock.h"

#include <cmath>
#include <cstdlib>

namespace PedalStateBlock
{
namespace
{
// The block starts with JUCE's magic number and the text length, both 32-bit little-endian.
constexpr int headerSize = 8;

bool isFiniteNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();

    if (utf8.empty())
        return false;

    char* end = nullptr;
    const auto value = std::strtod (utf8.c_str(), &end);
    return end == utf8.c_str() + utf8.size() && std::isfinite (value);
}
} // namespace

bool holdsWholeText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < headerSize)
        return false;

    const auto textLength = static_cast<juce::int64> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4));
    return textLength <= static_cast<juce::int64> (sizeInBytes - headerSize);
}

bool namesEveryParameter (const juce::XmlElement& state, const std::vector<ParameterSpec>& parameters)
{
    for (const auto& spec : parameters)
    {
        int occurrences = 0;

        for (const auto* param : state.getChildWithTagNameIterator ("PARAM"))
        {
            if (param->getStringAttribute ("id") != spec.id)
                continue;

            if (++occurrences > 1 || ! isFiniteNumber (param->getStringAttribute ("value")))
                return false;
        }

        if (occurrences != 1)
            return false;
    }

    return true;
}
} // namespace PedalStateBlock
