#pragma once
// A loaded plug-in in a stand-in host with a recognition tool manager of
// the test's own, following the main window's current user tool, and
// synthetic documents to work on.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <Orvik/Korvanta/Com/Document/XDocFrame.hpp>

#include "host/application.h"
#include "host/documents.h"
#include "host/main_window.h"
#include "plugin/recog_tool.h"
#include "support/module_fixture.h"

namespace recog_testing {

// Three pages of 400 x 300 units at scale 1.25: page 0 with ink at
// (100, 100, 60, 20); page 1 with ink at (50, 50, 20, 10) and a page
// element at (200, 150, 40, 20); page 2 empty.
host::DocumentSetup ThreePages();

// A document frame of the test's making, for a frame whose document or
// view is missing.
class FakeDocFrame : public cppu::WeakImplHelper1<Orvik::Korvanta::Com::Document::XDocFrame>
{
public:
    FakeDocFrame(const css::uno::Reference<Orvik::Korvanta::Com::Document::XDocument>& xDocument,
                 const css::uno::Reference<Orvik::Korvanta::Com::Document::XDocView>& xView)
        : m_xDocument(xDocument), m_xView(xView)
    {
    }
    css::uno::Reference<Orvik::Korvanta::Com::System::XBubbleEvent> SAL_CALL getFrameActivated() override
    {
        return nullptr;
    }
    css::uno::Reference<Orvik::Korvanta::Com::Document::XDocument> SAL_CALL getDocument() override
    {
        return m_xDocument;
    }
    css::uno::Reference<Orvik::Korvanta::Com::Document::XDocView> SAL_CALL getDocView() override { return m_xView; }

private:
    css::uno::Reference<Orvik::Korvanta::Com::Document::XDocument> m_xDocument;
    css::uno::Reference<Orvik::Korvanta::Com::Document::XDocView> m_xView;
};

// A private temporary folder (TMPDIR) for the test's time.
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    const std::string& path() const { return m_path; }
    std::vector<std::string> files() const;

private:
    std::string m_path;
    std::string m_oldTmpDir;
    bool m_hadTmpDir;
};

class RecogTest : public testing::Test
{
public:
    explicit RecogTest(host::HostOptions options = {});
    ~RecogTest() override;

    host::Host& host() { return m_module.host(); }
    host::MainWindow& window() { return host::TheMainWindow(host()); }
    CQuilletMgr& mgr() { return *m_pMgr; }
    rtl::Reference<host::DocFrame> open(const host::DocumentSetup& setup = ThreePages());
    void selectTool(const char* name);
    void selectRecogTool() { selectTool(kRecogToolName); }

    testing_support::ModuleInHost m_module;
    std::unique_ptr<CQuilletMgr> m_pMgr;
};

} // namespace recog_testing
