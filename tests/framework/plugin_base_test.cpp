/*
 * Tests the helpers that split a module URL into a name and a directory, and the lifecycle of the
 * plugin base object. A fresh module has no context, name or bundle. Loading it into a host sets
 * the context, takes the name from the URL, registers the module with the host and creates a
 * bundle. A second load into another host replaces all of these. A missing Modules singleton stops
 * the load after the context and name are set but before the bundle exists.
 */
#include <gtest/gtest.h>

#include <com/sun/star/uno/DeploymentException.hpp>

#include "framework/plugin_base.h"
#include "host/application.h"
#include "support/intended_leak.h"
#include "support/module_fixture.h"

namespace {

using namespace Orvik::Korvanta::Com::System;
using css::uno::Reference;
using rtl::OUString;
using testing_support::ModuleInHost;

struct UrlCase
{
    const char* url;
    const char* name;
    const char* directory;
};

// Lets gtest print a case as its quoted URL instead of raw bytes.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }

class ModuleUrl : public testing::TestWithParam<UrlCase>
{
};

TEST_P(ModuleUrl, GivesNameAndDirectory)
{
    const UrlCase& c = GetParam();
    EXPECT_EQ(OUString::createFromAscii(c.name), ModuleNameFromUrl(OUString::createFromAscii(c.url)));
    EXPECT_EQ(OUString::createFromAscii(c.directory), ModuleDirectoryFromUrl(OUString::createFromAscii(c.url)));
}

// The cases show that only the last suffix is cut ("a.b.api" gives "a.b"). A segment without a
// dot, or a trailing slash, gives an empty name. The directory drops the last segment and its
// slash. A bare file name has no directory, and an empty URL gives empty parts.
INSTANTIATE_TEST_SUITE_P(
    Urls, ModuleUrl,
    testing::Values(UrlCase{"file:///opt/orvik/Plugins/Tarvenix.api", "Tarvenix", "file:///opt/orvik/Plugins"},
                    UrlCase{"file:///p/a.b.api", "a.b", "file:///p"},
                    UrlCase{"file:///p/noextension", "", "file:///p"},
                    UrlCase{"file:///p/dir.d/", "", "file:///p/dir.d"},
                    UrlCase{"Tarvenix.api", "Tarvenix", ""}, UrlCase{"", "", ""}));

// setName has no effect, matching getIsRenamable being false.
TEST(PluginBase, BeforeLoadItHasNoContextNameOrBundle)
{
    Reference<XPlugin> xModule = testing_support::MakeFreshModule();
    EXPECT_FALSE(xModule->getComponentContext().is());
    EXPECT_FALSE(xModule->getResourceBundle().is());
    EXPECT_TRUE(xModule->getName().isEmpty());
    EXPECT_TRUE(xModule->getDescription().isEmpty());
    EXPECT_FALSE(xModule->getIsRenamable());
    EXPECT_FALSE(xModule->getIsUnloadable());
    xModule->setName("Other");
    EXPECT_TRUE(xModule->getName().isEmpty());
}

// After load the name still comes only from the URL, so setName is ignored. Clearing the bundle
// through setResourceBundle(nullptr) is expected to work.
TEST(PluginBase, LoadSetsContextNameRegistrationAndBundle)
{
    ModuleInHost module;
    module.load();
    auto xPlugin = module.plugin();
    EXPECT_EQ(module.host().context().get(), xPlugin->getComponentContext().get());
    EXPECT_EQ(ModuleNameFromUrl(xPlugin->getUrl()), xPlugin->getName());
    xPlugin->setName("Other");
    EXPECT_EQ(ModuleNameFromUrl(xPlugin->getUrl()), xPlugin->getName());
    ASSERT_EQ(1u, module.host().part<host::ApplicationState>().registeredModules.size());
    EXPECT_TRUE(xPlugin->getResourceBundle().is());

    xPlugin->setResourceBundle(nullptr);
    EXPECT_FALSE(xPlugin->getResourceBundle().is());
}

// A second load into another host takes that host's context and registers with it. It also creates
// a new bundle instead of keeping the first one.
TEST(PluginBase, SecondLoadTakesTheNewContextAndRegistersAgain)
{
    ModuleInHost module;
    host::Host other(host::HostOptions{});
    // The first load's menu object and manager stay behind when the second
    // load replaces them, as the host's delegates still point at them.
    testing_support::IntendedLeakScope leak;
    module.load();
    auto xFirstBundle = module.plugin()->getResourceBundle();

    module.plugin()->load(other.context());

    EXPECT_EQ(other.context().get(), module.plugin()->getComponentContext().get());
    EXPECT_EQ(1u, other.part<host::ApplicationState>().registeredModules.size());
    EXPECT_NE(xFirstBundle.get(), module.plugin()->getResourceBundle().get()); // OnLoad ran again
    // Releases the event handlers that other holds from the second load before the test ends.
    other.releaseEventHandlers();
}

// The context and name are set before the Modules singleton is looked up, so they remain after the
// DeploymentException. The message names the singleton and its type.
TEST(PluginBase, LoadWithoutModulesSingletonRaisesAfterNaming)
{
    host::HostOptions options;
    options.missing.insert("Orvik.Korvanta.Com.System.Modules");
    ModuleInHost module(options);
    try
    {
        module.load();
        FAIL() << "no exception";
    }
    catch (const css::uno::DeploymentException& e)
    {
        EXPECT_EQ(OUString("component context fails to supply singleton Orvik.Korvanta.Com.System.Modules of type "
                           "Orvik.Korvanta.Com.System.XModules"),
                  e.Message);
    }
    EXPECT_EQ(module.host().context().get(), module.plugin()->getComponentContext().get());
    EXPECT_EQ(ModuleNameFromUrl(module.plugin()->getUrl()), module.plugin()->getName());
    EXPECT_FALSE(module.plugin()->getResourceBundle().is()); // OnLoad did not run
}

TEST(PluginBase, VersionOfAFileWithoutVersionInformationIsZero)
{
    // In this process the module's code lives in the test program, which
    // carries no version block.
    Reference<XPlugin> xModule = testing_support::MakeFreshModule();
    // All four parts are expected to be zero.
    const Version version = xModule->getVersion();
    EXPECT_EQ(0, version.Major);
    EXPECT_EQ(0, version.Minor);
    EXPECT_EQ(0, version.Revision);
    EXPECT_EQ(0, version.Build);
}

} // namespace
