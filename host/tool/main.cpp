// orvik-host: the stand-in "Orvik Reader" with the formula plug-in.
//   orvik-host [run] [options]   one request of the formula tool (see --help)
//   orvik-host info [options]    what the host sees of the plug-in

#include <iostream>
#include <string>
#include <vector>

#include <cli/program_start.h>
#include <cli/standard_output.h>

#include "caught_exception.h"
#include "info.h"
#include "run.h"
#include "run_options.h"

namespace {

int Command(std::vector<std::string> args)
{
    const bool info = !args.empty() && args[0] == "info";
    if (!args.empty() && (info || args[0] == "run"))
        args.erase(args.begin());
    try
    {
        if (info)
        {
            const tool::InfoOptions options = tool::ParseInfoOptions(args);
            if (options.help)
            {
                cli::Print(tool::kRunUsage);
                return 0;
            }
            return tool::Info(options);
        }
        const tool::RunOptions options = tool::ParseRunOptions(args);
        if (options.help)
        {
            cli::Print(tool::kRunUsage);
            return 0;
        }
        return tool::Run(options);
    }
    catch (const tool::UsageError& e)
    {
        std::cerr << "orvik-host: " << e.what() << " (see orvik-host --help)\n";
        return 2;
    }
    catch (...)
    {
        // What the plug-in's handlers or the host's own drawing threw (a
        // page too big to draw, memory running out): the run has cleaned
        // up on the way here, and the module file is still open, as the
        // exception's type may live there.
        std::cerr << "orvik-host: the request ended on an error: " << tool::DescribeCaughtException() << "\n";
        return 5;
    }
}

} // namespace

int main(int argc, char** argv)
{
    cli::OpenMissingStandardStreams();
    cli::FailWritesInsteadOfDying();
    const int code = Command(std::vector<std::string>(argv + 1, argv + argc));
    // What the user reads is an output too: its loss is no success.
    if (cli::ReportStandardOutputFailure("orvik-host"))
        return code == 0 ? 4 : code;
    return code;
}
