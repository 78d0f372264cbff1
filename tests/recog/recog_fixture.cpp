/*
 * Builds the shared setup for the recognition tests. ThreePages copies one 400 x 300 page three
 * times and adds ink and elements by index. TempFolder creates a fresh folder under /tmp and
 * points TMPDIR at it until it is destroyed, then restores the old value. RecogTest loads the
 * module before creating its own CQuilletMgr and hooks that manager's OnCurrentUserToolChanged to
 * the main window's tool-change event.
 */
#include "recog/recog_fixture.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include "framework/delegate.h"

namespace recog_testing {

using Orvik::Korvanta::Com::System::Geometry::Rect;

host::DocumentSetup ThreePages()
{
    host::DocumentSetup setup;
    host::PageSetup page;
    page.width = 400;
    page.height = 300;
    setup.pages = {page, page, page};
    setup.pages[0].ink = {Rect(100, 100, 60, 20)};
    setup.pages[1].ink = {Rect(50, 50, 20, 10)};
    setup.pages[1].elements = {Rect(200, 150, 40, 20)};
    return setup;
}

TempFolder::TempFolder()
{
    // mkdtemp fills in the Xs in place, so the pattern must be a writable array rather than a
    // string literal.
    char pattern[] = "/tmp/recog-test-XXXXXX";
    m_path = mkdtemp(pattern);
    const char* old = getenv("TMPDIR");
    // Kept apart from the value, so an unset TMPDIR is unset again on destruction rather than set
    // to an empty string.
    m_hadTmpDir = old != nullptr;
    if (old)
        m_oldTmpDir = old;
    setenv("TMPDIR", m_path.c_str(), 1);
}

TempFolder::~TempFolder()
{
    // The files are removed first because rmdir removes only an empty folder.
    for (const auto& name : files())
        std::remove((m_path + "/" + name).c_str());
    rmdir(m_path.c_str());
    if (m_hadTmpDir)
        setenv("TMPDIR", m_oldTmpDir.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

std::vector<std::string> TempFolder::files() const
{
    std::vector<std::string> names;
    // closedir is the deleter, so the stream is closed on every return.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(m_path.c_str()), &closedir);
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir.get()))
    {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

RecogTest::RecogTest(host::HostOptions options) : m_module(std::move(options))
{
    m_module.load();
    m_pMgr = std::make_unique<CQuilletMgr>();
    window().currentUserToolChanged().addHandler(m_pMgr->m_delegates.track(
        Orvik::Korvanta::Com::System::MakeDelegate(m_pMgr.get(), &CQuilletMgr::OnCurrentUserToolChanged)));
}

RecogTest::~RecogTest() { m_pMgr.reset(); }

rtl::Reference<host::DocFrame> RecogTest::open(const host::DocumentSetup& setup) { return host::OpenDocument(host(), setup); }

void RecogTest::selectTool(const char* name) { window().setCurrentUserTool(rtl::OUString::createFromAscii(name)); }

} // namespace recog_testing
