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
#include <cmath>
#include <chrono>
#include <condition_variable>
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
// after the call has returned. Reopening a saved session, the host also answers that news as
// Ardour 7.3 does, from the thread that brings it, while its own thread restores the state.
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

// What every handler of these tests answers alike: its interface, and the edits, which no test makes.
struct ComponentHandler : StackObject<Vst::IComponentHandler>
{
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
};

// The handler: like Ardour 7.3's, it takes the plug-in lock again for a change of values. It waits
// a while rather than for ever, so that a plug-in that would deadlock fails the test instead.
struct LockingComponentHandler final : ComponentHandler
{
    std::timed_mutex& pluginLock;
    std::atomic<int32> restartFlags { 0 };
    std::atomic<bool> waitedOnItsOwnLock { false };

    explicit LockingComponentHandler (std::timed_mutex& lock) : pluginLock (lock) {}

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

// The component state of an instance whose parameters the host moved from their defaults, and
// the values it moved them to.
void storeMovedState (Vst3Module& module, HostApplication& host, MemoryStream& state,
                      std::vector<std::pair<Vst::ParamID, Vst::ParamValue>>& values)
{
    Vst3Instance source (module.pluginFactory(), host, nullptr);
    for (int32 index = 0; index < source.controller->getParameterCount(); ++index)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (source.controller->getParameterInfo (index, info), kResultOk);
        const auto value = info.stepCount > 0 ? 1.0 : 0.125 + 0.1 * index;
        source.controller->setParamNormalized (info.id, value);
        values.emplace_back (info.id, value);
    }
    ASSERT_EQ (source.component->getState (&state), kResultOk);
}

TEST (LockingHost, LoadsAPresetUnderItsPluginLockWithoutWaitingOnItselfAndReadsItsValues)
{
    Vst3Module module (VORNHALE_UNDER_TEST (VST3));
    HostApplication host;

    MemoryStream preset;
    std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> presetValues;
    storeMovedState (module, host, preset, presetValues);
    ASSERT_FALSE (preset.bytes.empty());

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

// Ardour 7.3's answer to news of changed values, on whichever thread brings it (the plug-in's own
// message thread when Ardour has lent it no run loop): it reads every value and writes back each
// one that differs from the value it holds, while its own thread goes on with what it was doing.
// That answer now and then meets the host's thread restoring a saved session; this handler makes
// the meeting certain: having read the values, it waits until the host has restored the state
// before it writes back what it read.
struct ReadingBackComponentHandler final : ComponentHandler
{
    Vst::IEditController* controller = nullptr;
    std::vector<Vst::ParamID> ids;
    std::vector<Vst::ParamValue> heldValues;
    std::mutex mutex;
    std::condition_variable changed;
    int newsBegun = 0;
    int newsAnswered = 0;
    bool restored = false;

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if ((flags & Vst::kParamValuesChanged) == 0)
            return kResultOk;

        std::vector<Vst::ParamValue> read;
        for (const auto id : ids)
            read.push_back (controller->getParamNormalized (id));

        std::unique_lock lock (mutex);
        ++newsBegun;
        changed.notify_all();
        changed.wait_for (lock, std::chrono::seconds (5), [this] { return restored; });
        for (size_t index = 0; index < ids.size(); ++index)
        {
            if (std::abs (heldValues[index] - read[index]) > 0.0)
            {
                heldValues[index] = read[index];
                controller->setParamNormalized (ids[index], read[index]);
            }
        }
        ++newsAnswered;
        changed.notify_all();
        return kResultOk;
    }
};

TEST (LockingHost, ReopensASavedSessionAsArdour73DoesAndKeepsTheRestoredValues)
{
    Vst3Module module (VORNHALE_UNDER_TEST (VST3));
    HostApplication host;

    MemoryStream saved;
    std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> savedValues;
    storeMovedState (module, host, saved, savedValues);
    ASSERT_FALSE (saved.bytes.empty());

    ReadingBackComponentHandler handler;
    Vst3Instance instance (module.pluginFactory(), host, &handler);
    handler.controller = instance.controller;
    for (int32 index = 0; index < instance.controller->getParameterCount(); ++index)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (instance.controller->getParameterInfo (index, info), kResultOk);
        handler.ids.push_back (info.id);
        handler.heldValues.push_back (info.defaultNormalizedValue);
    }

    // Having made the plug-in, Ardour has the controller follow the component at once. Nothing
    // changed; news that something did would come from the plug-in's thread within moments.
    MemoryStream current;
    ASSERT_EQ (instance.component->getState (&current), kResultOk);
    current.position = 0;
    ASSERT_EQ (instance.controller->setComponentState (&current), kResultOk);
    {
        std::unique_lock lock (handler.mutex);
        handler.changed.wait_for (lock, std::chrono::milliseconds (500), [&] { return handler.newsBegun > 0; });
        EXPECT_EQ (handler.newsBegun, 0) << "the controller reported changed values when it followed a component that had not changed";
    }

    // The session's restore: the values it stored, then the plug-in's state, then the values read back.
    {
        const std::scoped_lock lock (handler.mutex);
        for (const auto& [id, value] : savedValues)
            for (size_t index = 0; index < handler.ids.size(); ++index)
                if (handler.ids[index] == id)
                    handler.heldValues[index] = value;
    }
    saved.position = 0;
    ASSERT_EQ (instance.component->setState (&saved), kResultOk);
    saved.position = 0;
    ASSERT_EQ (instance.controller->setComponentState (&saved), kResultOk);
    {
        std::unique_lock lock (handler.mutex);
        for (size_t index = 0; index < handler.ids.size(); ++index)
            handler.heldValues[index] = instance.controller->getParamNormalized (handler.ids[index]);
        handler.restored = true;
        handler.changed.notify_all();

        // The restore's own news, answered, and no other on its way.
        handler.changed.wait_for (lock, std::chrono::seconds (5),
                                  [&] { return handler.newsAnswered > 0 && handler.newsAnswered == handler.newsBegun; });
        EXPECT_GT (handler.newsAnswered, 0) << "the host never heard that the restore changed the values";
    }

    const std::scoped_lock lock (handler.mutex);
    for (const auto& [id, value] : savedValues)
    {
        EXPECT_NEAR (instance.controller->getParamNormalized (id), value, 1.0e-6) << "parameter " << id;
        for (size_t index = 0; index < handler.ids.size(); ++index)
            if (handler.ids[index] == id)
            {
                EXPECT_NEAR (handler.heldValues[index], value, 1.0e-6) << "the host's value of parameter " << id;
            }
    }
}
} // namespace locking_host
