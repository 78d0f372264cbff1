/*
 * Checks the files named on the command line before anything runs, then lets each requested output
 * be written or given up at most once. Open confirms that the document and any CA file are
 * readable regular files, opens each asked output through cli::SafeOutput, and refuses an output
 * whose identity matches a file already gathered. Each output has a slot whose done flag stops
 * write and fail from acting a second time. waits tells callers whether work remains,
 * reportUnwritten speaks only for slots still waiting, and fail alone sets the flag that failed
 * reports.
 */
#include "run_files.h"

#include <iostream>
#include <optional>
#include <vector>

#include <cli/input_file.h>

namespace tool {

namespace {

// A file of the run, named as the user named it.
struct NamedFile
{
    // The file as the user gave it on the command line, quoted back when a later output turns out
    // to be this same file.
    std::string name; // "--document a.pdf"
    cli::FileIdentity identity;
};

} // namespace

// The slots must stay in the order of the Output values, since slot() indexes the array by the
// enum's integer value.
RunFiles::RunFiles()
    : m_slots{{"--save-png", "PNG", nullptr}, {"--save-clipboard", "clipboard bitmap", nullptr},
              {"--snapshot", "snapshot", nullptr}}
{
}

std::unique_ptr<RunFiles> RunFiles::Open(const RunOptions& options, const std::string& document, std::string& error)
{
    std::vector<NamedFile> files;
    const std::string documentName =
        options.document.empty() ? "the sample document " + document : "--document " + document;
    {
        std::string reason;
        const auto identity = cli::ReadableRegularFile(document, reason);
        if (!identity)
        {
            error = "cannot read the document " + document + ": " + reason;
            return nullptr;
        }
        files.push_back({documentName, *identity});
    }
    if (!options.caFile.empty())
    {
        std::string reason;
        const auto identity = cli::ReadableRegularFile(options.caFile, reason);
        if (!identity)
        {
            error = "--ca-file " + options.caFile + ": " + reason;
            return nullptr;
        }
        files.push_back({"--ca-file " + options.caFile, *identity});
    }

    // Made with new because the constructor is private to the class.
    std::unique_ptr<RunFiles> run(new RunFiles);
    const std::pair<Output, const std::string*> asked[] = {
        {Output::Png, &options.savePng}, {Output::Clipboard, &options.saveClipboard},
        {Output::Snapshot, &options.snapshot}};
    for (const auto& [output, path] : asked)
    {
        if (path->empty())
            continue;
        Slot& slot = run->slot(output);
        std::string reason;
        slot.file = cli::SafeOutput::Open(*path, reason);
        if (!slot.file)
        {
            error = std::string("cannot write the ") + slot.what + " to " + *path + ": " + reason;
            return nullptr;
        }
        const std::string name = std::string(slot.option) + " " + *path;
        // The list holds the document, then the CA file, then the earlier outputs, so a clash is
        // reported against the first file that matched.
        for (const NamedFile& other : files)
            if (other.identity == slot.file->identity())
            {
                error = name + " is the same file as " + other.name;
                return nullptr;
            }
        files.push_back({name, slot.file->identity()});
    }
    return run;
}

bool RunFiles::waits(Output output) const
{
    const Slot& s = slot(output);
    return s.file && !s.done;
}

void RunFiles::write(Output output, const std::function<bool(int fd)>& write)
{
    Slot& s = slot(output);
    if (!s.file || s.done)
        return;
    std::string reason;
    // A successful commit marks the slot done; a failed one goes through fail, which marks it done
    // and records the failure.
    if (s.file->commit(write, reason))
        s.done = true;
    else
        fail(output, reason);
}

void RunFiles::fail(Output output, const std::string& why)
{
    Slot& s = slot(output);
    if (!s.file || s.done)
        return;
    // Marked done before reporting, so a later write or fail for this output does nothing and the
    // failure is said only once.
    s.done = true;
    m_failed = true;
    std::cerr << "orvik-host: cannot write the " << s.what << " to " << s.file->path() << ": " << why << "; "
              << (s.file->replaces() ? "the file there is left as it was" : "no file was made") << "\n";
}

void RunFiles::reportUnwritten(Output output, const std::string& why) const
{
    if (waits(output))
        std::cerr << "orvik-host: " << why << "; nothing written to " << slot(output).file->path() << "\n";
}

} // namespace tool
