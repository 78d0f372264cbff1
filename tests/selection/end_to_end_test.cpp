// The whole road through the module file as the host loads it: the menu
// entry picks the tool, a drag over ink on a page, Yes to the question,
// the upload of the region to the formula service and its search page in
// the browser.

#include <cstring>

#include <gtest/gtest.h>

#include <platform/settings.h>
#include <platform/shell.h>
#include <service/formula_service.h>

#include "host/application.h"
#include "host/documents.h"
#include "host/main_window.h"
#include "host/message_box.h"
#include "host/module_loader.h"
#include "host/mouse.h"
#include "host/tool_controls.h"
#include "selection/selection_fixture.h"
#include "support/module_file_copy.h"

namespace {

using selection_testing::Point;

// The answer the scripted message box gives to the question shown at the release, so the region
// goes on to the upload.
constexpr sal_uInt32 kYes = 6;

// Converts UTF-16 to UTF-8 through rtl::OUString, so the wide fields of a recorded shell call can
// be compared with narrow literals.
std::string U8(const std::u16string& s)
{
    const rtl::OUString text(reinterpret_cast<const sal_Unicode*>(s.data()), static_cast<sal_Int32>(s.size()));
    return rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr();
}

// Width and height from a PNG's header.
std::pair<uint32_t, uint32_t> PngSize(const std::string& png)
{
    // Input shorter than 24 bytes, or without the 8-byte PNG signature, yields {0, 0}, which no
    // expectation below accepts.
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return {0, 0};
    // Reads a big-endian 32-bit value. Offsets 16 and 20 are the width and height fields of the
    // IHDR chunk that follows the signature.
    const auto be32 = [&](std::size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16
            | uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
    };
    return {be32(16), be32(20)};
}

class EndToEnd : public testing::Test
{
protected:
    // Points the formula search settings at the in-process service and its CA file. It also swaps
    // the shell-execute handler for one that records each call and reports it started, so no
    // browser is launched.
    EndToEnd()
    {
        platform::FormulaSearchSettings settings = platform::DefaultFormulaSearchSettings();
        settings.serviceBaseUrl = m_service.baseUrl();
        settings.caFile = m_service.caFile();
        platform::SetFormulaSearchSettings(settings);
        m_oldBrowser = platform::SetShellExecuteHandler([this](const platform::ShellExecuteCall& call) {
            m_browser.push_back(call);
            return platform::ShellExecuteStarted();
        });
    }
    ~EndToEnd() override
    {
        // Restores the previous handler and resets the settings, so later tests see the defaults
        // again.
        platform::SetShellExecuteHandler(m_oldBrowser);
        platform::ResetFormulaSearchSettings();
    }

    service::FormulaService m_service;
    // Every shell call made during the test, in order.
    std::vector<platform::ShellExecuteCall> m_browser;
    platform::ShellExecuteHandler m_oldBrowser;
};

TEST_F(EndToEnd, FromTheMenuEntryToTheSearchPage)
{
    host::Host host{host::HostOptions{}};
    testing_support::ModuleFileCopy file(host);
    host::LoadedModule module(host, file.path());
    module.load();
    auto frame = host::OpenDocument(host, selection_testing::ThreePages());

    rtl::Reference<host::ToolControl> menuButton;
    // The loop overwrites menuButton each time, so it ends with the first button of the last popup
    // that has any items.
    if (auto xHostMenu = host::PluginHostMenu(host); xHostMenu.is())
        for (const auto& item : xHostMenu->children().items())
            if (item.popup.is() && !item.popup->children().items().empty())
                menuButton = item.popup->children().items().front().button;
    ASSERT_TRUE(menuButton.is());
    menuButton->click();
    ASSERT_EQ(rtl::OUString("Plugins.Tarvenix.RecogTool"), host::TheMainWindow(host).getCurrentUserTool());

    // Round the ink at (100, 100, 60, 20) of page 0.
    auto& boxes = host.part<host::MessageBoxes>();
    // The answer has to be scripted before the drag, because the question is shown at the release
    // inside DragLeftButton.
    boxes.script({kYes});
    // The drag from (90, 90) to (170, 130) spans 80 by 40 page units.
    host::DragLeftButton(host, frame->view().screenPointOfPage(0, Point(90, 90)),
                         frame->view().screenPointOfPage(0, Point(170, 130)));

    ASSERT_EQ(1u, boxes.shown.size());
    const auto uploads = m_service.uploads();
    ASSERT_EQ(1u, uploads.size());
    EXPECT_EQ("", uploads[0].problem);
    // Part 1 of the two-part upload holds the region as a PNG.
    ASSERT_EQ(2u, uploads[0].parts.size());
    // 80 x 40 units at scale 1.25 and 96 pixels per inch.
    EXPECT_EQ(std::make_pair(100u, 50u), PngSize(uploads[0].parts[1].data));

    ASSERT_EQ(1u, m_browser.size());
    EXPECT_EQ("open", U8(m_browser[0].operation));
    EXPECT_EQ("iexplore.exe", U8(m_browser[0].file));
    // The query carries the service's answer, in single quotes and percent-encoded.
    EXPECT_EQ(m_service.baseUrl() + "/Home/Search?latex='x%5E2'&pageIndex=1", U8(m_browser[0].parameters));
    EXPECT_TRUE(host.part<host::ApplicationState>().readerLog.empty());
    // Once the search page is opened, the selection is gone from the view.
    EXPECT_TRUE(frame->view().selection().empty());
}

TEST_F(EndToEnd, OverAFormulaOfARealPdfPage)
{
    // In the search URL below this answer appears percent-encoded: the backslash as %5C and the
    // braces as %7B and %7D.
    m_service.setAnswer(service::Answer::Latex("\\frac{a}{b}"));
    host::Host host{host::HostOptions{}};
    testing_support::ModuleFileCopy file(host);
    host::LoadedModule module(host, file.path());
    module.load();
    host::DocumentSetup setup;
    setup.pdfPath = host::ExecutableFolder() + "/samples/formulas.pdf";
    auto frame = host::OpenDocument(host, setup);
    auto menuButton = host::PluginMenuButton(host);
    ASSERT_TRUE(menuButton.is());
    menuButton->click();

    // Round the quadratic formula of the sample's first page.
    host.part<host::MessageBoxes>().script({kYes});
    host::DragLeftButton(host, frame->view().screenPointOfPage(0, Point(125, 335)),
                         frame->view().screenPointOfPage(0, Point(370, 420)));

    const auto uploads = m_service.uploads();
    ASSERT_EQ(1u, uploads.size());
    ASSERT_EQ(2u, uploads[0].parts.size());
    // The drag spans 370 - 125 = 245 by 420 - 335 = 85 page units. At the same 1.25 scale as the
    // test above that is 306.25 by 106.25, kept as 306 by 106.
    EXPECT_EQ(std::make_pair(306u, 106u), PngSize(uploads[0].parts[1].data));
    ASSERT_EQ(1u, m_browser.size());
    EXPECT_EQ(m_service.baseUrl() + "/Home/Search?latex='%5Cfrac%7Ba%7D%7Bb%7D'&pageIndex=1",
              U8(m_browser[0].parameters));
}

} // namespace
