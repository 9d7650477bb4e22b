#include "Product.h"

#include "PedalProduct.h"

namespace pedal
{
const PedalDefinition& product()
{
    static const PedalDefinition definition = makeProductDefinition();
    return definition;
}
} // namespace pedal
