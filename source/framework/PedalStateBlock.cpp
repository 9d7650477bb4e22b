#include "PedalStateBlock.h"

#include <cmath>

namespace PedalStateBlock
{
namespace
{
// The block starts with JUCE's magic number and the text length, both 32-bit little-endian.
constexpr int headerSize = 8;

// Strict UTF-8: every lead byte is followed by exactly the continuation bytes it announces. JUCE's
// own check lets a lead byte take any byte as its continuation, and its decoder then steps past
// the end of the text.
bool isStrictUtf8 (const char* text, int length)
{
    for (int index = 0; index < length;)
    {
        const auto lead = static_cast<unsigned char> (text[index++]);

        const int continuationBytes = lead < 0x80 ? 0
                                    : (lead >= 0xc2 && lead <= 0xdf) ? 1
                                    : (lead >= 0xe0 && lead <= 0xef) ? 2
                                    : (lead >= 0xf0 && lead <= 0xf4) ? 3
                                    : -1;

        if (continuationBytes < 0 || continuationBytes > length - index)
            return false;

        for (int extra = 0; extra < continuationBytes; ++extra)
            if ((static_cast<unsigned char> (text[index++]) & 0xc0) != 0x80)
                return false;
    }

    return true;
}

bool hasNoProcessingInstructionAfterTheStart (const char* text, int length)
{
    for (int index = 1; index + 1 < length; ++index)
        if (text[index] == '<' && text[index + 1] == '?')
            return false;

    return true;
}

// JUCE's reader, not strtod: the value must parse the way the parameter state will read it,
// whatever decimal mark the host has set for the C library's locale.
bool isFiniteNumber (const juce::String& text)
{
    const auto start = text.getCharPointer().findEndOfWhitespace();
    auto end = start;
    const auto value = juce::CharacterFunctions::readDoubleValue (end);
    return end != start && end.findEndOfWhitespace().isEmpty() && std::isfinite (value);
}
} // namespace

bool holdsReadableText (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < headerSize)
        return false;

    const auto* bytes = static_cast<const char*> (data);
    const auto textLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));

    return textLength >= 0 && textLength <= sizeInBytes - headerSize
           && isStrictUtf8 (bytes + headerSize, textLength)
           && hasNoProcessingInstructionAfterTheStart (bytes + headerSize, textLength);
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
