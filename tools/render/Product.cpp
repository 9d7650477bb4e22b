/*
 * Builds the pedal's definition once, on first use, and looks up the first mode switch's parameter
 * in it, so the returned reference and pointer outlive their callers.
 */
#include "Product.h"

#include "PedalProduct.h"

namespace pedal
{
const PedalDefinition& product()
{
    static const PedalDefinition definition = makeProductDefinition();
    return definition;
}

const ParameterSpec* leverParameter()
{
    const auto& definition = product();

    if (definition.skin.modeSwitches.empty())
        return nullptr;

    for (const auto& spec : definition.parameters)
        if (spec.id == definition.skin.modeSwitches.front().parameterId && ! spec.choices.isEmpty())
            return &spec;

    return nullptr;
}
} // namespace pedal
