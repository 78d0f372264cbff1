#include "service/formula_service.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "certificates.h"

namespace service {
namespace {

constexpr size_t kLongestUpload = 32 * 1024 * 1024;
constexpr size_t kMostParts = 16;
// A stalled answer ends by itself after this, should nobody stop it.
constexpr std::chrono::minutes kLongestStall{5};
constexpr size_t kWorkers = 4;
constexpr size_t kChunkSize = 16 * 1024;
const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
// Requests kept for inspection: the last ones only, so that a service
// that runs for long keeps a flat memory.
constexpr size_t kKeptRequests = 1000;

template <class T> void Keep(std::deque<T>& kept, T request)
{
    if (kept.size() == kKeptRequests)
        kept.pop_front();
    kept.push_back(std::move(request));
}

// What is wrong with an upload's form; empty when nothing is.
std::string FormProblem(const ReceivedUpload& upload)
{
    if (upload.contentType.rfind("multipart/form-data", 0) != 0)
        return "the request is no multipart form";
    if (upload.parts.size() != 2)
        return "the form has " + std::to_string(upload.parts.size()) + " parts, not 2";
    const ReceivedPart& format = upload.parts[0];
    if (format.name != "reqformat" || format.data != "plain" || !format.filename.empty())
        return "the first part is not reqformat=plain";
    const ReceivedPart& file = upload.parts[1];
    if (file.name != "file" || file.filename.empty())
        return "the second part is not a file named \"file\"";
    if (file.data.compare(0, sizeof kPngSignature - 1, kPngSignature) != 0)
        return "the file is no PNG image";
    return std::string();
}

std::string HtmlEscaped(const std::string& text)
{
    std::string escaped;
    for (char c : text)
    {
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// The server's workers. The library's own pool starts its threads in its
// constructor, and one that cannot start there leaves the others waiting
// on a condition variable that is being destroyed: the process hangs or
// ends in std::terminate. These start one by one in start(), which says
// why one could not.
class WorkerPool : public httplib::TaskQueue
{
public:
    ~WorkerPool() override { shutdown(); }

    // Throws std::system_error when a thread cannot start, the threads
    // that did start stopped first.
    void start(size_t count)
    {
        m_threads.reserve(count);
        try
        {
            while (m_threads.size() < count)
                m_threads.emplace_back([this] { work(); });
        }
        catch (...)
        {
            shutdown();
            throw;
        }
    }

    void enqueue(std::function<void()> task) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_ready.notify_one();
    }

    // The tasks already queued are done first, as the library's pool does.
    void shutdown() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_ready.notify_all();
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }

private:
    void work()
    {
        for (;;)
        {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_ready.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
                if (m_tasks.empty())
                    return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    bool m_stopping = false;
    std::deque<std::function<void()>> m_tasks;
    std::vector<std::thread> m_threads;
};

// Threads started while this lives begin with SIGPIPE blocked: a client
// that hangs up must not kill the process, writes to it fail instead.
class SigpipeBlocked
{
public:
    SigpipeBlocked()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, &m_previous);
    }
    ~SigpipeBlocked() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    SigpipeBlocked(const SigpipeBlocked&) = delete;
    SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

private:
    sigset_t m_previous;
};

} // namespace

Answer Answer::Latex(const std::string& latex)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("jaxLatex");
    writer.String(latex.data(), static_cast<rapidjson::SizeType>(latex.size()));
    writer.EndObject();
    return Raw(buffer.GetString());
}

Answer Answer::Raw(std::string body, int status, std::string contentType)
{
    Answer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.contentType = std::move(contentType);
    return answer;
}

Answer Answer::Redirect(int status, std::string location)
{
    Answer answer = Raw("<html><body>Moved to <a href=\"" + HtmlEscaped(location) + "\">" + HtmlEscaped(location) +
                            "</a></body></html>\n",
                        status, "text/html");
    answer.location = std::move(location);
    return answer;
}

struct FormulaService::State
{
    explicit State(ServiceOptions options)
        : options(std::move(options)),
          server(certificates.serverCertificateFile().c_str(), certificates.serverKeyFile().c_str()),
          answer(this->options.answer)
    {
    }
    // Also after a start that failed half-way.
    ~State() { stop(); }

    // Serves once the port is bound, unless stopped before.
    void serve();
    void stop();

    // Waits for `duration`; false when the service stops meanwhile.
    template <class Duration> bool pause(Duration duration)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return !wake.wait_for(lock, duration, [this] { return stopping; });
    }

    void handleUpload(const httplib::Request& request, httplib::Response& response,
                      const httplib::ContentReader& reader);
    void refuseUpload(const httplib::Request& request, httplib::Response& response);
    void handleSearch(const httplib::Request& request, httplib::Response& response);
    void send(const Answer& answer, httplib::Response& response);

    ServiceOptions options;
    TestCertificates certificates;
    httplib::SSLServer server;
    // Handed to the server when it starts serving.
    std::unique_ptr<WorkerPool> workers = std::make_unique<WorkerPool>();
    std::thread thread;
    int port = -1;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool listen = false;  // the port is bound: the server thread may serve
    bool serving = false; // the server has taken its workers
    bool ended = false;   // the server thread has ended
    std::string failure;  // why the server thread ended, when it threw
    Answer answer;
    std::deque<ReceivedUpload> uploads;
    std::deque<ReceivedSearch> searches;
};

void FormulaService::State::handleUpload(const httplib::Request& request, httplib::Response& response,
                                         const httplib::ContentReader& reader)
{
    ReceivedUpload upload;
    upload.contentType = request.get_header_value("Content-Type");
    bool read = false;
    if (request.is_multipart_form_data())
        read = reader(
            [&](const httplib::MultipartFormData& part) {
                upload.parts.push_back(ReceivedPart{part.name, part.filename, part.content_type, std::string()});
                return upload.parts.size() <= kMostParts;
            },
            [&](const char* data, size_t length) {
                upload.parts.back().data.append(data, length);
                return true;
            });
    else
        read = reader([](const char*, size_t) { return true; });
    upload.problem = read ? FormProblem(upload) : "the form could not be read";

    Answer current;
    {
        std::lock_guard<std::mutex> lock(mutex);
        Keep(uploads, upload);
        current = answer;
    }
    if (!upload.problem.empty())
    {
        response.status = 400;
        response.set_content(upload.problem + "\n", "text/plain");
        return;
    }
    send(current, response);
}

void FormulaService::State::refuseUpload(const httplib::Request& request, httplib::Response& response)
{
    ReceivedUpload upload;
    upload.contentType = request.get_header_value("Content-Type");
    upload.problem = "the request is a " + request.method + ", not a POST";
    {
        std::lock_guard<std::mutex> lock(mutex);
        Keep(uploads, upload);
    }
    response.status = 405;
    response.set_header("Allow", "POST");
    response.set_content(upload.problem + "\n", "text/plain");
}

void FormulaService::State::send(const Answer& current, httplib::Response& response)
{
    if (!pause(current.delay))
    {
        response.status = 503;
        return;
    }
    response.status = current.status;
    if (!current.location.empty())
        response.set_header("Location", current.location);
    if (current.chunked)
    {
        auto body = std::make_shared<const std::string>(current.body);
        response.set_chunked_content_provider(current.contentType, [body](size_t offset, httplib::DataSink& sink) {
            if (offset >= body->size())
            {
                sink.done();
                return true;
            }
            return sink.write(body->data() + offset, std::min(kChunkSize, body->size() - offset));
        });
        return;
    }
    if (!current.stallAfter && current.trickleInterval.count() == 0)
    {
        response.set_content(current.body, current.contentType.c_str());
        return;
    }
    auto body = std::make_shared<const std::string>(current.body);
    response.set_content_provider(
        body->size(), current.contentType.c_str(),
        [this, body, current](size_t offset, size_t length, httplib::DataSink& sink) {
            if (current.stallAfter && offset >= *current.stallAfter)
            {
                pause(kLongestStall);
                return false;
            }
            size_t count = length;
            if (current.stallAfter)
                count = std::min(count, *current.stallAfter - offset);
            if (current.trickleInterval.count() > 0)
            {
                if (!pause(current.trickleInterval))
                    return false;
                count = std::min<size_t>(count, 1);
            }
            return sink.write(body->data() + offset, count);
        });
}

void FormulaService::State::handleSearch(const httplib::Request& request, httplib::Response& response)
{
    ReceivedSearch search{request.target, request.get_param_value("latex")};
    {
        std::lock_guard<std::mutex> lock(mutex);
        Keep(searches, search);
    }
    response.set_content("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Formula search</title></head>\n"
                         "<body><h1>Formula search</h1><p>latex: <code>" +
                             HtmlEscaped(search.latex) + "</code></p></body></html>\n",
                         "text/html; charset=utf-8");
}

void FormulaService::State::serve()
{
    std::unique_lock<std::mutex> lock(mutex);
    wake.wait(lock, [this] { return listen || stopping; });
    if (stopping)
        return;
    lock.unlock();
    std::string why;
    try
    {
        server.listen_after_bind();
    }
    catch (const std::exception& e)
    {
        why = e.what();
    }
    lock.lock();
    ended = true;
    failure = why;
    lock.unlock();
    wake.notify_all();
}

void FormulaService::State::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    server.stop();
    if (thread.joinable())
        thread.join();
}

FormulaService::FormulaService(ServiceOptions options) : m_state(std::make_unique<State>(std::move(options)))
{
    State& state = *m_state;
    if (!state.server.is_valid())
        throw std::runtime_error("the formula service's TLS set-up failed");
    // The library asks for its task queue once serving has begun.
    state.server.new_task_queue = [&state] {
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            state.serving = true;
        }
        state.wake.notify_all();
        return state.workers.release();
    };
    state.server.set_payload_max_length(kLongestUpload);
    state.server.set_read_timeout(5, 0);
    state.server.set_write_timeout(5, 0);
    state.server.set_keep_alive_timeout(1);
    // SO_REUSEADDR only: the library's default, SO_REUSEPORT, would let a
    // second service bind a port that this one holds, and the kernel would
    // share the connections between the two. The head and the body of an
    // answer go out in two writes; without TCP_NODELAY the second waits for
    // the client's delayed ACK, some 40 ms on every answer. Accepted
    // sockets inherit it.
    state.server.set_socket_options([](socket_t sock) {
        const int on = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    });
    state.server.Post("/API/ImageSearch", [&state](const httplib::Request& request, httplib::Response& response,
                                                   const httplib::ContentReader& reader) {
        state.handleUpload(request, response, reader);
    });
    // A client that turns the upload into a GET (as a followed redirect
    // may) is seen, and refused.
    state.server.Get("/API/ImageSearch", [&state](const httplib::Request& request, httplib::Response& response) {
        state.refuseUpload(request, response);
    });
    state.server.Get("/Home/Search", [&state](const httplib::Request& request, httplib::Response& response) {
        state.handleSearch(request, response);
    });

    // Every thread starts before the port is taken: one that cannot start
    // fails the start with nothing to undo but the threads (the library
    // closes a bound socket only on a stop() while it serves).
    try
    {
        const SigpipeBlocked inherited;
        state.workers->start(kWorkers);
        state.thread = std::thread([&state] { state.serve(); });
    }
    catch (const std::system_error& e)
    {
        throw std::runtime_error("the formula service cannot start its threads: " + e.code().message());
    }

    const std::string& host = state.options.host;
    errno = 0;
    state.port = state.options.port == 0 ? state.server.bind_to_any_port(host)
                                         : (state.server.bind_to_port(host, state.options.port) ? state.options.port : -1);
    if (state.port <= 0)
    {
        // The library says only that it failed; the bind left the reason
        // (a port in use: EADDRINUSE).
        const int error = errno;
        throw std::runtime_error("the formula service cannot listen on " + host + ":" +
                                 std::to_string(state.options.port) +
                                 (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
    }

    {
        std::unique_lock<std::mutex> lock(state.mutex);
        state.listen = true;
        state.wake.notify_all();
        state.wake.wait(lock, [&state] { return state.serving || state.ended; });
        if (state.serving)
            return;
    }
    state.thread.join();
    throw std::runtime_error("the formula service did not start" +
                             (state.failure.empty() ? std::string() : ": " + state.failure));
}

FormulaService::~FormulaService() = default;

void FormulaService::stop() { m_state->stop(); }

int FormulaService::port() const { return m_state->port; }

std::string FormulaService::baseUrl() const
{
    return "https://" + m_state->options.host + ":" + std::to_string(m_state->port);
}

std::string FormulaService::caFile() const { return m_state->certificates.caFile(); }

void FormulaService::setAnswer(Answer answer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->answer = std::move(answer);
}

std::vector<ReceivedUpload> FormulaService::uploads() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return std::vector<ReceivedUpload>(m_state->uploads.begin(), m_state->uploads.end());
}

std::vector<ReceivedSearch> FormulaService::searches() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return std::vector<ReceivedSearch>(m_state->searches.begin(), m_state->searches.end());
}

} // namespace service
