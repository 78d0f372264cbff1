#pragma once
// A search client against the stand-in formula service on a free loopback
// port: the client trusts the service's authority, has short time limits,
// hands the browser calls to a recorder, and finds its temporary folder
// in a private folder with an awkward name, which must be empty again
// after every test.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <platform/settings.h>
#include <platform/shell.h>

#include "search/formula_search.h"
#include "search/test_files.h"
#include "service/formula_service.h"

namespace search_testing {

// A loopback port held by a socket that never listens: connections to it
// are refused, and no other test can take the port meanwhile.
class RefusingPort
{
public:
    RefusingPort()
    {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot reserve a port");
        m_port = ntohs(address.sin_port);
    }
    ~RefusingPort() { close(m_socket); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

struct SearchOutcome
{
    int result;
    std::string error;
};

class ServiceSearchTest : public ::testing::Test
{
public:
    ServiceSearchTest() : m_tmpdir("TMPDIR", m_temp.path()), m_savedSettings(platform::GetFormulaSearchSettings())
    {
        platform::FormulaSearchSettings settings = platform::DefaultFormulaSearchSettings();
        settings.serviceBaseUrl = m_service.baseUrl();
        settings.caFile = m_service.caFile();
        settings.connectTimeout = std::chrono::seconds(5);
        settings.stallBytesPerSecond = 1;
        settings.stallTime = std::chrono::seconds(1);
        settings.transferCap = std::chrono::seconds(30);
        platform::SetFormulaSearchSettings(settings);
        m_savedHandler = platform::SetShellExecuteHandler([this](const platform::ShellExecuteCall& call) {
            m_browser.push_back(call);
            return platform::ShellExecuteStarted();
        });
        m_image = m_images.path() + "/\xE5\xBC\x8F 1.png"; // "式 1.png"
        WriteFile(m_image, PngBytes());
    }

    ~ServiceSearchTest() override
    {
        platform::SetShellExecuteHandler(std::move(m_savedHandler));
        platform::SetFormulaSearchSettings(m_savedSettings);
    }

    void TearDown() override
    {
        m_otherService.reset();
        EXPECT_TRUE(m_temp.entries().empty()) << "left in the temporary folder: " << m_temp.entries().front();
    }

    void changeSettings(const std::function<void(platform::FormulaSearchSettings&)>& change)
    {
        platform::FormulaSearchSettings settings = platform::GetFormulaSearchSettings();
        change(settings);
        platform::SetFormulaSearchSettings(settings);
    }

    SearchOutcome search(const std::string& imagePath)
    {
        CQuilletSearch client;
        const int result = client.Search(U16(imagePath).c_str());
        return SearchOutcome{result, U8(client.GetErrorMessage())};
    }
    SearchOutcome search() { return search(m_image); }

    // The search page's URL for an encoded formula, as the browser gets it.
    std::string pageUrl(const std::string& encodedFormula) const
    {
        return m_service.baseUrl() + "/Home/Search?latex='" + encodedFormula + "'&pageIndex=1";
    }

    TempFolder m_temp;                                  // the client's temporary folder
    TempFolder m_images{"\xE5\x9B\xBE images \xC3\xA9"}; // "图 images é"
    service::FormulaService m_service;                  // made before TMPDIR changes
    ScopedEnv m_tmpdir;
    platform::FormulaSearchSettings m_savedSettings;
    platform::ShellExecuteHandler m_savedHandler;
    std::vector<platform::ShellExecuteCall> m_browser;
    std::string m_image;
    // A second service, where a test needs one.
    std::unique_ptr<service::FormulaService> m_otherService;
    RefusingPort m_refusingPort;
};

} // namespace search_testing
