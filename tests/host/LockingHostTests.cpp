#include "../common/BundleUnderTest.h"
#include "Vst3SdkHost.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

// A VST3 host written against the SDK's interfaces alone that loads presets the way Ardour 7.3
// (Debian 12's) does: it holds its plug-in lock, a plain non-recursive mutex, while it hands the
// preset to the component and the edit controller, and its restartComponent takes that same lock
// again when told that parameter values changed. A plug-in that reports the values' change from
// inside setComponentState makes such a host wait on itself for good; the values' news must come
// after the call has returned.
namespace locking_host
{
// Within this namespace only: the test files are compiled in batches.
using namespace Steinberg;
using namespace sdk_host;

struct HostApplication final : StackObject<Vst::IHostApplication>
{
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, Vst::IHostApplication::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *object = static_cast<Vst::IHostApplication*> (this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char16_t text[] = u"Locking test host";
        std::memcpy (name, text, sizeof (text));
        return kResultOk;
    }

    // The plug-ins exchange their messages directly; this host makes none.
    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kNotImplemented;
    }
};

// The handler: like Ardour 7.3's, it takes the plug-in lock again for a change of values. It waits
// a while rather than for ever, so that a plug-in that would deadlock fails the test instead.
struct LockingComponentHandler final : StackObject<Vst::IComponentHandler>
{
    std::timed_mutex& pluginLock;
    std::atomic<int32> restartFlags { 0 };
    std::atomic<bool> waitedOnItsOwnLock { false };

    explicit LockingComponentHandler (std::timed_mutex& lock) : pluginLock (lock) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *object = static_cast<Vst::IComponentHandler*> (this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if ((flags & Vst::kParamValuesChanged) != 0)
        {
            std::unique_lock lock (pluginLock, std::defer_lock);
            if (! lock.try_lock_for (std::chrono::seconds (2)))
            {
                waitedOnItsOwnLock = true;
                return kResultFalse;
            }
        }
        restartFlags |= flags;
        return kResultOk;
    }
};

// One instance of the module's audio effect: its component and its edit controller, connected.
class Vst3Instance
{
public:
    Vst3Instance (IPluginFactory& factory, HostApplication& host, Vst::IComponentHandler* handler)
    {
        for (int32 index = 0; index < factory.countClasses(); ++index)
        {
            PClassInfo info;
            if (factory.getClassInfo (index, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0
                && factory.createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component)) == kResultOk)
                break;
        }
        if (component == nullptr || component->initialize (&host) != kResultOk)
            throw std::runtime_error ("the module made no audio effect");

        TUID controllerId;
        if (component->getControllerClassId (controllerId) != kResultOk
            || factory.createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
            || controller->initialize (&host) != kResultOk)
            throw std::runtime_error ("the module made no edit controller");

        component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
        controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }

        if (handler != nullptr)
            controller->setComponentHandler (handler);
    }

    ~Vst3Instance()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();
        controller->setComponentHandler (nullptr);
        controller->terminate();
        controller->release();
        component->terminate();
        component->release();
    }

    Vst3Instance (const Vst3Instance&) = delete;
    Vst3Instance& operator= (const Vst3Instance&) = delete;

    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;

private:
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};

TEST (LockingHost, LoadsAPresetUnderItsPluginLockWithoutWaitingOnItselfAndReadsItsValues)
{
    Vst3Module module (VORNHALE_UNDER_TEST (VST3));
    HostApplication host;

    // The preset: the component state of an instance whose parameters the host moved.
    MemoryStream preset;
    std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> presetValues;
    {
        Vst3Instance source (module.pluginFactory(), host, nullptr);
        for (int32 index = 0; index < source.controller->getParameterCount(); ++index)
        {
            Vst::ParameterInfo info {};
            ASSERT_EQ (source.controller->getParameterInfo (index, info), kResultOk);
            const auto value = info.stepCount > 0 ? 1.0 : 0.125 + 0.1 * index;
            source.controller->setParamNormalized (info.id, value);
            presetValues.emplace_back (info.id, value);
        }
        ASSERT_EQ (source.component->getState (&preset), kResultOk);
        ASSERT_FALSE (preset.bytes.empty());
    }

    std::timed_mutex pluginLock;
    LockingComponentHandler handler (pluginLock);
    Vst3Instance instance (module.pluginFactory(), host, &handler);

    {
        const std::scoped_lock lock (pluginLock);
        preset.position = 0;
        ASSERT_EQ (instance.component->setState (&preset), kResultOk);
        preset.position = 0;
        ASSERT_EQ (instance.controller->setComponentState (&preset), kResultOk);
    }
    EXPECT_FALSE (handler.waitedOnItsOwnLock) << "restartComponent was called for a change of values while the host held its lock";

    // The mapping's news comes inside the call, as the SDK asks; the values' news follows from
    // the plug-in's message thread.
    EXPECT_TRUE (handler.restartFlags & Vst::kParamIDMappingChanged);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    while ((handler.restartFlags & Vst::kParamValuesChanged) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    EXPECT_TRUE (handler.restartFlags & Vst::kParamValuesChanged) << "the host never heard that the values changed";

    for (const auto& [id, value] : presetValues)
        EXPECT_NEAR (instance.controller->getParamNormalized (id), value, 1.0e-6) << "parameter " << id;
}
} // namespace locking_host
