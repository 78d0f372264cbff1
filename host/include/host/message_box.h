#pragma once
// The host's modal message boxes (the MessageBox service). Tests script
// the answers; without a script the user answers on the terminal, and
// where there is none the box takes its default button. Every box shown
// is recorded.

#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

#include <rtl/ustring.hxx>
#include <sal/types.h>

#include "host/host.h"

namespace host {

struct MessageBoxRecord
{
    rtl::OUString title;
    rtl::OUString message;
    sal_uInt32 buttons = 0; // Win32 MB_* button flags
    sal_uInt32 icon = 0;    // Win32 MB_ICON* flags
    bool mainWndParent = false;
    sal_uInt32 answer = 0; // the MessageBoxResult returned
};

struct MessageBoxes
{
    explicit MessageBoxes(Host&) {}

    // Queues answers for the next boxes, in order. A scripted host never
    // asks the terminal; a box past the end of the script takes its
    // default button.
    void script(std::initializer_list<sal_uInt32> answers)
    {
        scripted = true;
        this->answers.insert(this->answers.end(), answers);
    }

    bool scripted = false;
    std::deque<sal_uInt32> answers;
    std::vector<MessageBoxRecord> shown;
    // Told of each box as it opens, before it is answered.
    std::function<void(const MessageBoxRecord&)> onShow;
};

// The MessageBoxResult of the first, default button of a box with these
// button flags.
sal_uInt32 DefaultMessageBoxAnswer(sal_uInt32 nButtons);

} // namespace host
