#include "Product.h"

#include "PedalProduct.h"

const PedalDefinition& product()
{
    static const PedalDefinition definition = makeProductDefinition();
    return definition;
}
