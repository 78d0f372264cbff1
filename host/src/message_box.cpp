/*
 * Provides the message-box service without a window. Each instance keeps a record of title,
 * message, button flags and icon flags, and showModal answers it. Answers come from the
 * MessageBoxes part's scripted queue in order, else from the user at a terminal, else from the
 * default button, which is the first of each set. An optional onShow callback sees the box first,
 * and every shown box is appended, with its answer, to the part's shown list.
 */
#include "host/message_box.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>

#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <Orvik/Korvanta/Com/Presentation/Windows/MessageBoxResult.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/XMessageBox.hpp>

#include "host/records.h"

namespace host {

namespace windows = Orvik::Korvanta::Com::Presentation::Windows;
using rtl::OUString;

namespace {

struct Button
{
    const char* name;
    windows::MessageBoxResult result;
};

// The buttons of each MB_* button flag, default first.
std::vector<Button> Buttons(sal_uInt32 nButtons)
{
    // Only the low four bits choose the set: 0x21 selects case 1, OK then Cancel, while 0, 2 and
    // values above 5 give OK alone.
    switch (nButtons & 0xF)
    {
    case 1: return {{"OK", windows::MessageBoxResult_OK}, {"Cancel", windows::MessageBoxResult_CANCEL}};
    case 3: return {{"Yes", windows::MessageBoxResult_YES}, {"No", windows::MessageBoxResult_NO}, {"Cancel", windows::MessageBoxResult_CANCEL}};
    case 4: return {{"Yes", windows::MessageBoxResult_YES}, {"No", windows::MessageBoxResult_NO}};
    case 5: return {{"Retry", windows::MessageBoxResult_RETRY}, {"Cancel", windows::MessageBoxResult_CANCEL}};
    default: return {{"OK", windows::MessageBoxResult_OK}};
    }
}

std::string Utf8(const OUString& text) { return rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8).getStr(); }

// Whether the user typed a button's name, or its first letter, in any case.
bool TypedButton(const std::string& typed, const std::string& name)
{
    auto same = [](char a, char b) { return std::tolower(a) == std::tolower(b); };
    // A single character matches by first letter alone, so "c" picks Cancel; longer text must
    // match the whole name, so "ye" matches nothing.
    if (typed.size() == 1)
        return same(typed[0], name[0]);
    return typed.size() == name.size() && std::equal(typed.begin(), typed.end(), name.begin(), same);
}

// Asks until a button's name or first letter is typed; an empty line or
// the end of input takes the default button.
sal_uInt32 AskTerminal(const MessageBoxRecord& box)
{
    const auto buttons = Buttons(box.buttons);
    std::string choices;
    for (const auto& button : buttons)
        choices += (choices.empty() ? "" : "/") + std::string(button.name);
    std::cout << "[" << Utf8(box.title) << "] " << Utf8(box.message) << "\n";
    for (;;)
    {
        std::cout << choices << " (default " << buttons.front().name << ")? " << std::flush;
        std::string line;
        if (!std::getline(std::cin, line) || line.empty())
            return sal_uInt32(buttons.front().result);
        // Text that matches no button prints the prompt again.
        for (const auto& button : buttons)
            if (TypedButton(line, button.name))
                return sal_uInt32(button.result);
    }
}

class MessageBox : public cppu::WeakImplHelper1<windows::XMessageBox>
{
public:
    explicit MessageBox(MessageBoxes& boxes) : m_boxes(boxes) {}

    void SAL_CALL initialize(const Sequence<Any>& args) override
    {
        // Exactly two arguments are needed, readable as the button flags and the icon flags; the
        // service factory calls this at once, so bad arguments make creation fail.
        if (args.getLength() != 2 || !(args[0] >>= m_box.buttons) || !(args[1] >>= m_box.icon))
            throw css::lang::IllegalArgumentException("MessageBox takes the button flags and the icon flags",
                                                      static_cast<cppu::OWeakObject*>(this), 0);
    }

    OUString SAL_CALL getTitle() override { return m_box.title; }
    void SAL_CALL setTitle(const OUString& strTitle) override { m_box.title = strTitle; }
    OUString SAL_CALL getMessage() override { return m_box.message; }
    void SAL_CALL setMessage(const OUString& strMessage) override { m_box.message = strMessage; }
    void SAL_CALL setMainWndParent(sal_Bool bIsParent) override { m_box.mainWndParent = bIsParent; }

    sal_uInt32 SAL_CALL showModal() override
    {
        // A copy is answered and recorded, so the instance's own fields keep no answer and the box
        // can be shown again.
        MessageBoxRecord box = m_box;
        if (m_boxes.onShow)
            m_boxes.onShow(box);
        if (m_boxes.scripted)
        {
            // Scripted answers are used from the front; once the queue is empty, each further box
            // gets its default and a warning.
            if (!m_boxes.answers.empty())
            {
                box.answer = m_boxes.answers.front();
                m_boxes.answers.pop_front();
            }
            else
            {
                box.answer = DefaultMessageBoxAnswer(box.buttons);
                std::cerr << "orvik-host: no scripted answer left for \"" << Utf8(box.message)
                          << "\"; the default button answers\n";
            }
        }
        else if (isatty(STDIN_FILENO))
            box.answer = AskTerminal(box);
        else
        {
            // With no scripting and no terminal on standard input nothing could be typed, so the
            // default answers and this is reported on standard error.
            box.answer = DefaultMessageBoxAnswer(box.buttons);
            std::cerr << "orvik-host: message box \"" << Utf8(box.message) << "\" answered "
                      << Buttons(box.buttons).front().name << " (no terminal to ask)\n";
        }
        AppendRecord(m_boxes.shown, box);
        return box.answer;
    }

private:
    MessageBoxes& m_boxes;
    MessageBoxRecord m_box;
};

void Install(Host& host)
{
    host.addService("Orvik.Korvanta.Com.Presentation.Windows.MessageBox",
                    [](Host& h, const Sequence<Any>& args) -> Reference<XInterface> {
                        // The rtl::Reference holds the object while initialize runs, so a throw
                        // there releases it.
                        rtl::Reference<MessageBox> box(new MessageBox(h.part<MessageBoxes>()));
                        box->initialize(args);
                        return static_cast<cppu::OWeakObject*>(box.get());
                    });
}

HostComponent component(&Install);

} // namespace

sal_uInt32 DefaultMessageBoxAnswer(sal_uInt32 nButtons) { return sal_uInt32(Buttons(nButtons).front().result); }

} // namespace host
