// formula-service: the stand-in formula image-search service on its own.
//   formula-service [--port N] [--ca-out FILE] [--latex TEXT]
//   formula-service --help
// Prints "listening: <base URL>" and serves until a signal ends it.

#include <unistd.h>

#include <charconv>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <cli/copy_file.h>
#include <cli/program_start.h>
#include <cli/run_folder.h>
#include <cli/safe_output.h>
#include <cli/standard_output.h>

#include "service/formula_service.h"

namespace {

std::string Usage()
{
    return "usage: formula-service [--port N] [--ca-out FILE] [--latex TEXT]\n"
           "Serves formula searches over HTTPS on 127.0.0.1 until interrupted, with a\n"
           "certificate made when it starts, and prints \"listening: URL\" and\n"
           "\"authority: FILE\" once it serves. Every image search is answered with\n"
           "the same formula.\n"
           "  --port N       the port, a number from 0 to 65535 in digits only, leading\n"
           "                 zeros allowed (default " +
           std::to_string(ORVIK_FORMULA_SERVICE_PORT) +
           "; 0 for any free port)\n"
           "  --ca-out FILE  writes the certificate of the authority to trust to FILE\n"
           "  --latex TEXT   the formula to answer with, in LaTeX (default x^2)\n"
           "Exit codes: 1 the service could not start, write FILE or say where it listens,\n"
           "2 a bad command line or a FILE that can never be written (refused before the\n"
           "service starts); ended by a signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT), it\n"
           "removes its files first.\n";
}

// A command line the service cannot start with: one line naming what is wrong.
int BadUsage(const std::string& what)
{
    std::cerr << "formula-service: " << what << " (see formula-service --help)\n";
    return 2;
}

struct Options
{
    service::ServiceOptions service;
    std::string caOut;
    bool help = false;
};

// Digits only, leading zeros taken: from_chars reads a minus sign too,
// strtol a plus sign and leading blanks as well.
std::optional<int> Port(const std::string& text)
{
    if (text.empty() || text[0] == '-')
        return std::nullopt;
    int port = 0;
    const char* end = text.data() + text.size();
    const std::from_chars_result read = std::from_chars(text.data(), end, port);
    if (read.ec != std::errc() || read.ptr != end || port > 65535)
        return std::nullopt;
    return port;
}

// Reads the command line into options; an exit code when the service
// cannot start with it.
std::optional<int> ParseArguments(int argc, char** argv, Options& options)
{
    options.service.port = ORVIK_FORMULA_SERVICE_PORT;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            options.help = true;
            return std::nullopt;
        }
        if (arg != "--port" && arg != "--ca-out" && arg != "--latex")
            return BadUsage("unknown argument " + arg);
        if (i + 1 == argc)
            return BadUsage(arg + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--port")
        {
            const std::optional<int> port = Port(value);
            if (!port)
                return BadUsage("--port takes a number from 0 to 65535, not \"" + value + "\"");
            options.service.port = *port;
        }
        else if (arg == "--ca-out")
        {
            // An empty value would read as if the option were not given.
            if (value.empty())
                return BadUsage("--ca-out needs a file name");
            options.caOut = value;
        }
        else
            options.service.answer = service::Answer::Latex(value);
    }
    return std::nullopt;
}

// Starts the service and serves until a signal ends the process (the run's
// folder, with the service's keys, goes first). Returns only when it could
// not start.
int Serve(const Options& options)
{
    const std::unique_ptr<cli::RunFolder> folder = cli::MakeRunFolder("formula-service");
    if (!folder)
        return 1;
    // The user's file is replaced whole or not at all, and never written
    // through a FIFO or what another user planted: what can never be
    // written is refused before the service starts.
    std::unique_ptr<cli::SafeOutput> caOut;
    std::string error;
    if (!options.caOut.empty() && !(caOut = cli::SafeOutput::Open(options.caOut, error)))
    {
        std::cerr << "formula-service: cannot write " << options.caOut << ": " << error << "\n";
        return 2;
    }
    try
    {
        service::FormulaService formulaService(options.service);
        const std::string caFile = formulaService.caFile();
        if (caOut && !caOut->commit([&caFile](int fd) { return cli::CopyFileInto(caFile, fd); }, error))
        {
            std::cerr << "formula-service: cannot write " << options.caOut << ": " << error << "\n";
            return 1;
        }
        cli::Print("listening: " + formulaService.baseUrl() + "\n" + "authority: " + (caOut ? options.caOut : caFile) +
                   "\n");
        // A service nobody can find is no service.
        if (cli::ReportStandardOutputFailure("formula-service"))
            return 1;
        for (;;)
            ::pause();
    }
    catch (const std::exception& e)
    {
        std::cerr << "formula-service: " << e.what() << "\n";
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    cli::OpenMissingStandardStreams();
    cli::FailWritesInsteadOfDying();
    Options options;
    if (const std::optional<int> exitCode = ParseArguments(argc, argv, options))
        return *exitCode;
    if (options.help)
    {
        cli::Print(Usage());
        return cli::ReportStandardOutputFailure("formula-service") ? 1 : 0;
    }
    return Serve(options);
}
