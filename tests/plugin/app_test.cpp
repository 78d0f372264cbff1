/*
 * Loads the Tarvenix application into a test host through ModuleInHost and checks which resource
 * languages the application name selects. Other tests cover what load leaves behind when a
 * required service or the service manager is missing. Each test sets host::HostOptions, calls
 * load, then inspects the application through module.app() and the host's ApplicationState. The
 * last tests check the module's global instance pointers before load and after the module is
 * released.
 */
#include <gtest/gtest.h>

#include <com/sun/star/uno/DeploymentException.hpp>

#include "framework/module_entry.h"
#include "framework/module_functions.h"
#include "host/application.h"
#include "host/resources.h"
#include "plugin/app.h"
#include "support/module_fixture.h"

namespace {

using css::uno::Reference;
using rtl::OUString;
using testing_support::ModuleInHost;

// The languages of the string tables of each file in a bundle, in order.
std::vector<WORD> BundleLanguages(const Reference<Orvik::Korvanta::Com::System::Resource::XResourceBundle>& xBundle)
{
    std::vector<WORD> languages;
    auto* pBundle = dynamic_cast<host::ResourceBundle*>(xBundle.get());
    for (const auto& file : pBundle->files())
    {
        // String ID 109 lies in string-table block 109 / 16 + 1 = 7, since each block holds 16
        // strings.
        auto found = file->languages(platform::RT_STRING, 109 / 16 + 1);
        // A file without that block counts as language 0.
        languages.push_back(found.empty() ? 0 : found.front());
    }
    return languages;
}

std::vector<OUString> Names(const css::uno::Sequence<OUString>& names)
{
    return std::vector<OUString>(names.begin(), names.end());
}

struct EditionCase
{
    const char* applicationName;
    bool multiLanguage;
};

// Lets googletest show each parameter by its application name.
void PrintTo(const EditionCase& c, std::ostream* os) { *os << '"' << c.applicationName << '"'; }

class Edition : public testing::TestWithParam<EditionCase>
{
};

TEST_P(Edition, DecidesTheMergedLanguagesAndTheLanguageList)
{
    host::HostOptions options;
    options.applicationName = OUString::createFromAscii(GetParam().applicationName);
    ModuleInHost module(options);
    module.load();

    if (GetParam().multiLanguage)
    {
        // A first file without the block, then Chinese (Simplified), Chinese (Traditional),
        // English and Japanese, matching the names CHS, CHT, ENU and JPN.
        EXPECT_EQ((std::vector<WORD>{0, 2052, 1028, 1033, 1041}), BundleLanguages(module.app().GetAppBundle()));
        EXPECT_EQ((std::vector<OUString>{"CHS", "CHT", "ENU", "JPN"}), Names(module.app().m_seqResName));
    }
    else
    {
        EXPECT_EQ((std::vector<WORD>{0, 2052}), BundleLanguages(module.app().GetAppBundle()));
        EXPECT_EQ((std::vector<OUString>{"CHS"}), Names(module.app().m_seqResName));
    }
}

// The name matches regardless of case, but a trailing space or an empty name gives the
// single-language edition.
INSTANTIATE_TEST_SUITE_P(Names, Edition,
                         testing::Values(EditionCase{"Orvik Reader ML", true}, EditionCase{"orvik reader ml", true},
                                         EditionCase{"ORVIK READER ML", true}, EditionCase{"Orvik Reader", false},
                                         EditionCase{"", false}, EditionCase{"Orvik Reader ML ", false}));

TEST(TarvenixApp, BundleAttributeAndAppBundleAreOneObject)
{
    ModuleInHost module;
    module.load();
    ASSERT_TRUE(module.app().GetAppBundle().is());
    EXPECT_EQ(module.app().GetAppBundle().get(), module.plugin()->getResourceBundle().get());
    EXPECT_TRUE(module.app().m_xLog.is());
}

TEST(TarvenixApp, MissingResourceBundleServiceRaisesAfterRegistration)
{
    host::HostOptions options;
    options.missing.insert("Orvik.Korvanta.Com.System.Resource.ResourceBundle");
    ModuleInHost module(options);
    try
    {
        module.load();
        FAIL() << "no exception";
    }
    catch (const css::uno::DeploymentException& e)
    {
        EXPECT_EQ(OUString("component context fails to supply service Orvik.Korvanta.Com.System.Resource.ResourceBundle "
                           "of type Orvik.Korvanta.Com.System.Resource.XResourceBundle"),
                  e.Message);
    }
    // The module was already registered when the bundle lookup threw, while the names and the log
    // stay unset.
    EXPECT_EQ(1u, module.host().part<host::ApplicationState>().registeredModules.size());
    EXPECT_EQ(0, module.app().m_seqResName.getLength());
    EXPECT_FALSE(module.app().m_xLog.is());
}

TEST(TarvenixApp, HostWithoutServiceManagerIsReported)
{
    host::HostOptions options;
    options.noServiceManager = true;
    ModuleInHost module(options);
    try
    {
        module.load();
        FAIL() << "no exception";
    }
    catch (const css::uno::DeploymentException& e)
    {
        EXPECT_EQ(OUString("component context fails to supply service manager"), e.Message);
    }
}

TEST(TarvenixApp, MissingLogLeavesTheBundleSet)
{
    host::HostOptions options;
    // With only the log missing, the bundle and one resource name are already set when load
    // throws.
    options.missing.insert("Orvik.Korvanta.Com.System.Diagnostics.Log");
    ModuleInHost module(options);
    EXPECT_THROW(module.load(), css::uno::DeploymentException);
    EXPECT_TRUE(module.app().GetAppBundle().is());
    EXPECT_EQ(1, module.app().m_seqResName.getLength());
    EXPECT_FALSE(module.app().m_xLog.is());
}

TEST(TarvenixApp, ModuleMadeButNeverLoadedGoesQuietly)
{
    CTarvenixApp* pApp = nullptr;
    // Makes the module object without loading it: the global pointer is set, while the manager and
    // menu pointers stay null until a load.
    auto xModule = testing_support::MakeFreshModule(&pApp);
    EXPECT_EQ(pApp, g_pTarvenixApp);
    EXPECT_EQ(nullptr, pApp->m_pQuilletMgr);
    EXPECT_EQ(nullptr, pApp->m_pMenuAndToolBar);
    xModule.clear();
}

TEST(TarvenixApp, OnceDestroyedNoWayGivesTheModule)
{
    ModuleInHost module;
    module.load();
    ASSERT_TRUE(GetModule().is());
    // Clearing the host's registered list drops its references, so releasing the module here
    // destroys it.
    module.host().part<host::ApplicationState>().registeredModules.clear();
    module.releaseModule();

    EXPECT_EQ(nullptr, g_pTarvenixApp);
    // The made flag stays set after destruction, so the entry returns null instead of making a
    // second object.
    EXPECT_TRUE(g_pModuleInstance.bMade) << "no second object";
    EXPECT_EQ(nullptr, vrk_getModule());
    EXPECT_FALSE(GetModule().is());
}

} // namespace
