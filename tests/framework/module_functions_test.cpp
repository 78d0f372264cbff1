/*
 * Tests the free functions that reach the loaded module, the host application, the current and
 * main host threads, and the module's resource strings. ModuleInHost loads a plugin into a host
 * built from HostOptions. After that, each function must agree with the host's ApplicationState
 * and the bundle's files. The tests also check that a cleared bundle or an unknown id gives empty
 * strings, and that a missing threads singleton raises DeploymentException.
 */
#include <gtest/gtest.h>

#include <com/sun/star/uno/DeploymentException.hpp>

#include "framework/module_functions.h"
#include "host/application.h"
#include "host/culture.h"
#include "host/resources.h"
#include "support/module_fixture.h"

namespace {

using namespace Orvik::Korvanta::Com::System;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::XInterface;
using rtl::OUString;
using testing_support::ModuleInHost;

// The host culture is ENU, so the tests can tell a thread's culture or an explicit culture apart
// from the host default.
host::HostOptions MultiLanguageHost()
{
    host::HostOptions options;
    options.applicationName = "Orvik Reader ML";
    options.culture = "ENU";
    return options;
}

TEST(ModuleFunctions, ReachTheModuleTheApplicationTheThreadsAndTheStrings)
{
    ModuleInHost module(MultiLanguageHost());
    module.load();
    auto& state = module.host().part<host::ApplicationState>();
    // A current thread with culture JPN makes LoadResourceString follow the thread and not the
    // host. The ASSERT makes sure the JPN and CHT strings differ, so the checks below can tell the
    // cultures apart.
    state.currentThread = new host::Thread("JPN");
    const auto& files = dynamic_cast<host::ResourceBundle&>(*module.app().GetAppBundle()).files();
    ASSERT_NE(host::BundleString(files, 104, "JPN"), host::BundleString(files, 104, "CHT"));

    EXPECT_EQ(Reference<XInterface>(module.plugin(), UNO_QUERY), Reference<XInterface>(GetModule(), UNO_QUERY));
    EXPECT_EQ(state.application, GetApplication());
    EXPECT_EQ(Reference<Threading::XThread>(state.currentThread.get()), GetCurrentHostThread());
    EXPECT_EQ(Reference<Threading::XThread>(state.mainThread.get()), GetMainHostThread());
    EXPECT_EQ(host::BundleString(files, 104, "JPN"), LoadResourceString(104)) << "the calling thread's culture";
    EXPECT_EQ(host::BundleString(files, 104, "CHT"), LoadResourceStringWithCulture(104, host::CultureNamed("CHT")));
}

TEST(ModuleFunctions, StringWithoutBundleOrResourceIsEmpty)
{
    // Either a cleared bundle or an unknown id must give a null resource and empty strings from
    // both loaders, not an exception.
    const struct
    {
        const char* name;
        bool clearBundle;
        sal_uInt32 nId;
    } cases[] = {
        {"bundle cleared by the host", true, 104},
        {"no string of that id", false, 9999},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModuleInHost module(MultiLanguageHost());
        module.load();
        if (c.clearBundle)
            module.plugin()->setResourceBundle(nullptr);

        EXPECT_FALSE(GetStringResource(c.nId).is());
        EXPECT_EQ(OUString(), LoadResourceString(c.nId));
        EXPECT_EQ(OUString(), LoadResourceStringWithCulture(c.nId, host::CultureNamed("CHT")));
    }
}

TEST(ModuleFunctions, MissingThreadsSingletonIsReported)
{
    host::HostOptions options;
    options.missing.insert("Orvik.Korvanta.Com.System.Threading.Threads");
    ModuleInHost module(options);
    module.load();
    try
    {
        // With the threads singleton missing, the lookup raises DeploymentException, whose message
        // names both the singleton and its type.
        GetCurrentHostThread();
        FAIL() << "no exception";
    }
    catch (const css::uno::DeploymentException& e)
    {
        EXPECT_EQ(OUString("component context fails to supply singleton Orvik.Korvanta.Com.System.Threading.Threads "
                           "of type Orvik.Korvanta.Com.System.Threading.XThreads"),
                  e.Message);
    }
    // LoadResourceString raises the same kind of exception when this singleton is missing.
    EXPECT_THROW(LoadResourceString(104), css::uno::DeploymentException);
}

} // namespace
