#pragma once
// The stand-in formula image-search service: HTTPS on loopback with an
// authority and a server certificate (for 127.0.0.1 and localhost) made
// when it starts. POST /API/ImageSearch takes the multipart form of an
// upload ("reqformat" = "plain", then "file" with a PNG) and answers what
// it was told to (a GET there is refused, and kept as a bad upload);
// GET /Home/Search shows the formula it was asked for.
// What it received is kept for inspection: the last 1,000 uploads and
// the last 1,000 searches.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace service {

// What the service answers to an upload.
struct Answer
{
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    // Silence before anything of the answer is sent.
    std::chrono::milliseconds delay{0};
    // After this many bytes of the body the service sends nothing more
    // until it is stopped.
    std::optional<size_t> stallAfter;
    // The body one byte at a time, one byte per interval.
    std::chrono::milliseconds trickleInterval{0};
    // The body in chunks, with no Content-Length (not with stallAfter or
    // trickleInterval).
    bool chunked = false;
    // Sent as the Location header when not empty.
    std::string location;

    // {"jaxLatex": latex}, latex being UTF-8.
    static Answer Latex(const std::string& latex);
    // The body as given, bytes that are no JSON or no UTF-8 included.
    static Answer Raw(std::string body, int status = 200, std::string contentType = "application/json");
    // A redirect (status 301, 302, 303, 307 or 308) to location, with a
    // short HTML body, as web servers send it.
    static Answer Redirect(int status, std::string location);
};

struct ReceivedPart
{
    std::string name;
    std::string filename;
    std::string contentType; // empty when the part had no Content-Type
    std::string data;
};

struct ReceivedUpload
{
    std::string contentType; // of the request
    std::vector<ReceivedPart> parts; // in the order received
    // Empty when the form was as expected; else what was wrong (and the
    // service answered 400).
    std::string problem;
};

struct ReceivedSearch
{
    std::string target; // the request target as sent, query included
    std::string latex;  // the decoded "latex" query value
};

struct ServiceOptions
{
    std::string host = "127.0.0.1";
    int port = 0; // 0: any free port
    Answer answer = Answer::Latex("x^2");
};

class FormulaService
{
public:
    // Makes the certificates and starts serving; throws std::runtime_error
    // when it cannot.
    explicit FormulaService(ServiceOptions options = {});
    ~FormulaService();
    FormulaService(const FormulaService&) = delete;
    FormulaService& operator=(const FormulaService&) = delete;

    // Stops serving: answers that wait or stall are cut off and the
    // connections closed; a connection to the port is refused afterwards.
    // The certificate files go with the object.
    void stop();

    int port() const;
    // "https://HOST:PORT", the value for the client's service URL.
    std::string baseUrl() const;
    // The PEM file of the authority that signed the server's certificate.
    std::string caFile() const;

    // The answer to every later upload.
    void setAnswer(Answer answer);

    // The last 1,000 of each, oldest first.
    std::vector<ReceivedUpload> uploads() const;
    std::vector<ReceivedSearch> searches() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace service
