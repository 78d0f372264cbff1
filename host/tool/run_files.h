#pragma once
// The files a user names on the command line of `orvik-host run`. The
// document and the CA file are only read. The outputs are the user's: each
// is written whole or not at all (cli::SafeOutput), and a failure leaves
// the file as it was.
//
// Before anything runs, Open refuses (one line, exit 2):
//   - a document or CA file that is not a readable regular file (checked
//     without waiting on a FIFO);
//   - an output that cannot be written, or that is not a regular file, or
//     that another user put in a shared folder, or that standard output or
//     standard error writes to (see cli::SafeOutput);
//   - an output that is the same file as the document, the CA file or
//     another output (same device and inode: links count).

#include <functional>
#include <memory>
#include <string>

#include <cli/safe_output.h>

#include "run_options.h"

namespace tool {

enum class Output
{
    Png,       // --save-png
    Clipboard, // --save-clipboard
    Snapshot,  // --snapshot
};

class RunFiles
{
public:
    // Null, with one line in error, for what is refused.
    static std::unique_ptr<RunFiles> Open(const RunOptions& options, const std::string& document, std::string& error);

    // Whether the user asked for the output and it is not written yet.
    bool waits(Output output) const;
    // Writes the output (write puts the content through the descriptor it
    // is given); a failure is said on standard error.
    void write(Output output, const std::function<bool(int fd)>& write);
    // Gives up an output whose content could not be made (why: "cannot
    // draw the page: out of memory"); said on standard error as a failed
    // write is.
    void fail(Output output, const std::string& why);
    // Says on standard error why an output asked for was not written, when
    // the run gave nothing for it (why: "no PNG was made").
    void reportUnwritten(Output output, const std::string& why) const;
    // Whether an output could not be written.
    bool failed() const { return m_failed; }

private:
    struct Slot
    {
        const char* option;
        const char* what;
        std::unique_ptr<cli::SafeOutput> file;
        bool done = false;
    };
    RunFiles();
    Slot& slot(Output output) { return m_slots[static_cast<int>(output)]; }
    const Slot& slot(Output output) const { return m_slots[static_cast<int>(output)]; }

    Slot m_slots[3];
    bool m_failed = false;
};

} // namespace tool
