// formula-service: the stand-in formula image-search service on its own.
//   formula-service [--port N] [--ca-out FILE] [--latex TEXT]
//   formula-service --help
// Prints "listening: <base URL>" and serves until interrupted.

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>

#include <cli/copy_file.h>
#include <cli/program_start.h>
#include <cli/safe_output.h>

#include "service/formula_service.h"

namespace {

std::string Usage()
{
    return "usage: formula-service [--port N] [--ca-out FILE] [--latex TEXT]\n"
           "Serves formula searches over HTTPS on 127.0.0.1 until interrupted, with a\n"
           "certificate made when it starts, and prints \"listening: URL\" and\n"
           "\"authority: FILE\" once it serves. Every image search is answered with\n"
           "the same formula.\n"
           "  --port N       the port (default " +
           std::to_string(ORVIK_FORMULA_SERVICE_PORT) +
           "; 0 for any free port)\n"
           "  --ca-out FILE  writes the certificate of the authority to trust to FILE\n"
           "  --latex TEXT   the formula to answer with, in LaTeX (default x^2)\n";
}

// A command line the service cannot start with: one line naming what is wrong.
int BadUsage(const std::string& what)
{
    std::cerr << "formula-service: " << what << " (see formula-service --help)\n";
    return 2;
}

// The user's file is replaced whole or not at all, and never written
// through a FIFO or what another user planted.
bool CopyFile(const std::string& from, const std::string& to, std::string& error)
{
    const auto out = cli::SafeOutput::Open(to, error);
    return out && out->commit([&from](int fd) { return cli::CopyFileInto(from, fd); }, error);
}

} // namespace

int main(int argc, char** argv)
{
    cli::OpenMissingStandardStreams();
    cli::FailWritesInsteadOfDying();
    service::ServiceOptions options;
    options.port = ORVIK_FORMULA_SERVICE_PORT;
    std::string caOut;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            std::cout << Usage();
            return 0;
        }
        if (arg != "--port" && arg != "--ca-out" && arg != "--latex")
            return BadUsage("unknown argument " + arg);
        if (i + 1 == argc)
            return BadUsage(arg + " needs a value");
        const char* value = argv[++i];
        if (arg == "--port")
        {
            char* end = nullptr;
            errno = 0;
            const long port = std::strtol(value, &end, 10);
            if (*value == '\0' || *end != '\0' || errno != 0 || port < 0 || port > 65535)
                return BadUsage(std::string("--port takes a number from 0 to 65535, not \"") + value + "\"");
            options.port = static_cast<int>(port);
        }
        else if (arg == "--ca-out")
        {
            // An empty value would read as if the option were not given.
            if (*value == '\0')
                return BadUsage("--ca-out needs a file name");
            caOut = value;
        }
        else
            options.answer = service::Answer::Latex(value);
    }

    // Interrupts are taken by sigwait below, in no other thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try
    {
        service::FormulaService formulaService(options);
        std::string error;
        if (!caOut.empty() && !CopyFile(formulaService.caFile(), caOut, error))
        {
            std::cerr << "formula-service: cannot write " << caOut << ": " << error << "\n";
            return 1;
        }
        std::cout << "listening: " << formulaService.baseUrl() << "\n"
                  << "authority: " << (caOut.empty() ? formulaService.caFile() : caOut) << std::endl;
        int signal = 0;
        sigwait(&stopSignals, &signal);
        formulaService.stop();
    }
    catch (const std::exception& e)
    {
        std::cerr << "formula-service: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
