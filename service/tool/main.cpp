// formula-service: the stand-in formula image-search service on its own.
//   formula-service [--port N] [--ca-out FILE] [--latex TEXT]
// Prints "listening: <base URL>" and serves until interrupted.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <cli/copy_file.h>
#include <cli/safe_output.h>

#include "service/formula_service.h"

namespace {

int Usage()
{
    std::cerr << "usage: formula-service [--port N] [--ca-out FILE] [--latex TEXT]\n";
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
    service::ServiceOptions options;
    options.port = ORVIK_FORMULA_SERVICE_PORT;
    std::string caOut;
    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--port") == 0 && hasValue)
        {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535)
                return Usage();
            options.port = static_cast<int>(port);
        }
        else if (std::strcmp(argv[i], "--ca-out") == 0 && hasValue)
            caOut = argv[++i];
        else if (std::strcmp(argv[i], "--latex") == 0 && hasValue)
            options.answer = service::Answer::Latex(argv[++i]);
        else
            return Usage();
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
