// ShowMessageBox through the host's MessageBox service, with the answers
// scripted or, without a script and a terminal, the default button.

#include <fcntl.h>
#include <unistd.h>

#include <com/sun/star/uno/DeploymentException.hpp>
#include <gtest/gtest.h>

#include "framework/utilities.h"
#include "host/message_box.h"
#include "search/test_files.h"
#include "support/module_fixture.h"

namespace {

using search_testing::U8;

class ShowMessageBoxTest : public ::testing::Test
{
protected:
    // The module is loaded before each test body runs; options let a subclass build a host that
    // lacks a service.
    explicit ShowMessageBoxTest(host::HostOptions options = {}) : m_module(std::move(options)) { m_module.load(); }

    host::MessageBoxes& boxes() { return m_module.host().part<host::MessageBoxes>(); }

    testing_support::ModuleInHost m_module;
};

TEST_F(ShowMessageBoxTest, ReturnsThePressedButton)
{
    // Answers are used in order, one per box, so the three calls below get 6, 7 and 2.
    boxes().script({6, 7, 2});

    EXPECT_EQ(ShowMessageBox("Yes?", MB_YESNOCANCEL, MB_ICONQUESTION), 6u);
    EXPECT_EQ(ShowMessageBox("No?", MB_YESNOCANCEL, MB_ICONQUESTION), 7u);
    EXPECT_EQ(ShowMessageBox("Cancel?", MB_YESNOCANCEL, MB_ICONQUESTION), 2u);
}

TEST_F(ShowMessageBoxTest, ShowsTheTextUnderTheReadersTitle)
{
    boxes().script({1});
    // A non-ASCII message checks that the text reaches the box unchanged.
    const rtl::OUString strText = search_testing::OU("\xE8\xAF\x86\xE5\x88\xAB\xE5\xA4\xB1\xE8\xB4\xA5");

    ShowMessageBox(strText, MB_OK, MB_ICONWARNING);

    ASSERT_EQ(boxes().shown.size(), 1u);
    const host::MessageBoxRecord& box = boxes().shown[0];
    EXPECT_EQ(U8(box.title), "Orvik Reader");
    EXPECT_EQ(box.message, strText);
    EXPECT_EQ(box.buttons, MB_OK);
    EXPECT_EQ(box.icon, MB_ICONWARNING);
    EXPECT_FALSE(box.mainWndParent);
    EXPECT_EQ(box.answer, 1u);
}

TEST_F(ShowMessageBoxTest, WithoutScriptOrTerminalTheDefaultButtonAnswers)
{
    // Standard input from /dev/null: there is no one to ask.
    const int savedStdin = dup(STDIN_FILENO);
    // The duplicate saved just above restores the real standard input after the calls, so later
    // tests are unaffected.
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    // The extra descriptor can go once dup2 has made standard input refer to /dev/null.
    close(null);

    ::testing::internal::CaptureStderr();
    // With no script and no terminal the default button answers, Yes for a Yes/No/Cancel box and
    // OK for an OK box, and each answer is logged to standard error.
    const sal_uInt32 nYes = ShowMessageBox("Question", MB_YESNOCANCEL, MB_ICONQUESTION);
    const sal_uInt32 nOk = ShowMessageBox("Failure", MB_OK, MB_ICONERROR);
    const std::string printed = ::testing::internal::GetCapturedStderr();

    // Standard input is put back before any check runs.
    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);
    EXPECT_EQ(nYes, 6u);
    EXPECT_EQ(nOk, 1u);
    EXPECT_NE(printed.find("\"Question\" answered Yes"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\"Failure\" answered OK"), std::string::npos) << printed;
}

class HostWithoutMessageBoxes : public ShowMessageBoxTest
{
protected:
    HostWithoutMessageBoxes() : ShowMessageBoxTest(Options()) {}
    // Listing the MessageBox service as missing makes the host's component context decline to
    // supply it.
    static host::HostOptions Options()
    {
        host::HostOptions options;
        options.missing = {"Orvik.Korvanta.Com.Presentation.Windows.MessageBox"};
        return options;
    }
};

TEST_F(HostWithoutMessageBoxes, RaisesTheDeploymentException)
{
    try
    {
        ShowMessageBox("x", MB_OK, MB_ICONERROR);
        // Reached only if ShowMessageBox returned without throwing.
        FAIL() << "no exception";
    }
    catch (const css::uno::DeploymentException& e)
    {
        // The message names both the service and the interface type it was asked for.
        EXPECT_EQ(U8(e.Message), "component context fails to supply service "
                                 "Orvik.Korvanta.Com.Presentation.Windows.MessageBox of type "
                                 "Orvik.Korvanta.Com.Presentation.Windows.XMessageBox");
    }
}

} // namespace
