#include "../common/BundleUnderTest.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>

// The LV2 project's tools and jalv find plug-ins on the LV2 path: this build's bundle is the only
// one on it besides the system's, so that no installed copy stands in for it.
namespace
{
class ThisBuildsLv2OnThePath : public testing::Environment
{
public:
    void SetUp() override
    {
        setenv ("LV2_PATH", juce::File (VORNHALE_UNDER_TEST (LV2)).getParentDirectory().getFullPathName().toRawUTF8(), 1);
    }
};

[[maybe_unused]] const auto* const lv2Path = testing::AddGlobalTestEnvironment (new ThisBuildsLv2OnThePath);
} // namespace
