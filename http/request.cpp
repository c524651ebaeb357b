/*
 * Runs one HTTP request across threads. The constructor cracks the URL and opens a client session,
 * with a proxy when one is set. Create starts a connect thread and a time-out timer. Each worker
 * ends by sending a WM_HTTP_EVENT, carrying the request id, to the notify window. The handler of
 * each event starts the next step: Open starts the transfer thread, which sends, reads the body
 * into the receive buffer and ends with the finished event. Workers capture a shared_ptr to the
 * request, so it outlives any of them. StopWorker and Destroy close handles so that a blocked
 * worker returns.
 */
#include "http/request.h"

#include "platform/inet/internet.h"
#include "platform/inet/url.h"
#include "platform/process/worker_thread.h"
#include "platform/text/code_page.h"
#include "platform/ui/message_queue.h"

#include <cstdio>
#include <cstdlib>

namespace
{

// Verbs 1 and 2 both map to POST and 3 to DELETE; any other value, 0 included, gives GET.
const char* VerbText(std::int32_t verb)
{
    switch (verb)
    {
    case 1:
    case 2:
        return "POST";
    case 3:
        return "DELETE";
    default:
        return "GET";
    }
}

// The leading decimal number of a header value; 0 when there is none.
std::int32_t LeadingNumber(const std::string& text)
{
    // strtoll skips leading blanks and stops at the first non-digit, so "503 Service Unavailable"
    // gives 503 and text without digits gives 0; the result is clamped to the int32 range.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

bool Running(const std::shared_ptr<platform::WorkerThread>& thread)
{
    return thread && !thread->Finished();
}

} // namespace

HttpRequest::HttpRequest(std::int32_t id, platform::HWND window,
                         const HttpRequestOptions& requestOptions)
    : requestId(id), notifyWindow(window), options(requestOptions)
{
    platform::inet::UrlComponents parts;
    platform::inet::CrackUrl(options.url, parts);
    scheme = parts.scheme;
    hostName = parts.hostName;
    objectPath = parts.urlPath;

    std::string proxy;
    // The proxy is written as "host:port" in UTF-8 and stays empty when no proxy host is set.
    if (!options.proxyHost.empty())
        proxy = platform::Utf16ToUtf8(options.proxyHost) + ":" + std::to_string(options.proxyPort);
    internetHandle =
        std::make_shared<platform::inet::Session>(platform::EncodeAnsi(options.userAgent), proxy);
    if (!options.proxyUser.empty())
        internetHandle->SetProxyUser(platform::Utf16ToUtf8(options.proxyUser));
    if (!options.proxyPassword.empty())
        internetHandle->SetProxyPassword(platform::Utf16ToUtf8(options.proxyPassword));
}

std::shared_ptr<HttpRequest> HttpRequest::Create(std::int32_t requestId,
                                                 platform::HWND notifyWindow,
                                                 const HttpRequestOptions& options)
{
    // The constructor is private, so make_shared cannot reach it. Start must run only after a
    // shared_ptr owns the object, because shared_from_this needs that owner.
    std::shared_ptr<HttpRequest> request(new HttpRequest(requestId, notifyWindow, options));
    request->Start();
    return request;
}

HttpRequest::~HttpRequest() = default;

void HttpRequest::Start()
{
    // The worker holds the request and the session by shared ownership, so a worker that is
    // abandoned keeps both alive until it returns.
    connectThread = platform::WorkerThread::Start(
        [self = shared_from_this(), session = internetHandle] { self->RunConnect(session); });
    // No thread for the connect: it fails as a connect that found no host
    // would, and the events still come, later, from the message queue.
    if (!connectThread)
    {
        NoteFailure({platform::inet::FailureKind::Connect, "no thread for the connect"});
        PostEvent(HTTP_EVENT_CONNECTED);
    }
    // The timer id is the request id, so the window can tell which request timed out, and Destroy
    // kills the timer under the same id; a timeoutMs of 0 arms no timer.
    if (options.timeoutMs != 0)
        platform::SetTimer(notifyWindow, static_cast<platform::UINT_PTR>(requestId),
                           options.timeoutMs);
}

void HttpRequest::RunConnect(std::shared_ptr<platform::inet::Session> session)
{
    // The port written in the URL is not used: 443 for https, 80 otherwise.
    const bool secure = scheme == platform::inet::SCHEME_HTTPS;
    // The failure is set in advance for an unknown scheme; when Connect runs, it may replace the
    // failure through the pointer.
    platform::inet::Failure why{platform::inet::FailureKind::Connect, "not an http or https URL"};
    if (scheme != platform::inet::SCHEME_UNKNOWN)
        connectHandle =
            session->Connect(platform::Utf16ToUtf8(hostName), secure ? 443 : 80, secure, &why);
    if (!connectHandle)
        NoteFailure(why);
    platform::SendNotifyMessage(notifyWindow, WM_HTTP_EVENT,
                                static_cast<platform::WPARAM>(requestId), HTTP_EVENT_CONNECTED);
}

void HttpRequest::Open()
{
    if (scheme == platform::inet::SCHEME_HTTPS)
        options.openFlags |= INTERNET_FLAG_SECURE;
    // Without a connection, requestHandle stays null and the transfer thread still runs; it then
    // only reports sent and finished, with readCompleted false.
    if (connectHandle)
        requestHandle = std::make_shared<platform::inet::Request>(
            connectHandle, VerbText(options.verb), platform::Utf16ToUtf8(objectPath));
    // The request handle is captured by value, so the worker keeps it even after StopWorker resets
    // the member.
    transferThread = platform::WorkerThread::Start(
        [self = shared_from_this(), request = requestHandle] { self->RunTransfer(request); });
    if (!transferThread)
    {
        // No thread for the transfer: nothing was sent and nothing read.
        NoteFailure({platform::inet::FailureKind::Send, "no thread for the transfer"});
        // Both events are queued in order, so the window sees sent and then finished, just as a
        // thread that read nothing would report them.
        requestHandle.reset();
        readCompleted.store(false);
        PostEvent(HTTP_EVENT_SENT);
        PostEvent(HTTP_EVENT_FINISHED);
    }
}

void HttpRequest::PostEvent(platform::LPARAM event) const
{
    platform::PostMessage(notifyWindow, WM_HTTP_EVENT, static_cast<platform::WPARAM>(requestId),
                          event);
}

void HttpRequest::RunTransfer(std::shared_ptr<platform::inet::Request> request)
{
    std::string headerText = platform::EncodeAnsi(options.headers);
    if (options.rangeStart != 0)
    {
        char range[64];
        // A nonzero rangeStart of 1000 adds "Range: bytes=1000-\r\n", which asks for the body from
        // byte 1000 to its end.
        std::snprintf(range, sizeof range, "Range: bytes=%d-\r\n", options.rangeStart);
        headerText += range;
    }
    if (request)
        request->Send(headerText, options.postData);
    platform::SendNotifyMessage(notifyWindow, WM_HTTP_EVENT,
                                static_cast<platform::WPARAM>(requestId), HTTP_EVENT_SENT);

    bool lastRead = false;
    if (request)
    {
        char buffer[platform::inet::MAX_READ_BYTES];
        for (;;)
        {
            size_t count = 0;
            lastRead = request->Read(buffer, sizeof buffer, count);
            // A failed read, or a successful read of zero bytes (the end of the body), stops the
            // loop; only the second leaves lastRead true.
            if (!lastRead || count == 0)
                break;
            receiveBuffer.Append(buffer, count);
        }
        // Bytes read before the failure stay in the buffer; ArrivedWhole later compares the total
        // with Content-Length.
        if (!lastRead)
            NoteFailure(request->LastFailure());
    }
    // Stored before the finished event is sent, so the handler of that event sees the final value.
    readCompleted.store(lastRead);
    platform::SendNotifyMessage(notifyWindow, WM_HTTP_EVENT,
                                static_cast<platform::WPARAM>(requestId), HTTP_EVENT_FINISHED);
}

void HttpRequest::NoteFailure(const platform::inet::Failure& cause)
{
    std::lock_guard lock(failureMutex);
    // Only the first non-empty failure is kept; later ones, such as those caused by handles closed
    // to stop a worker, are ignored.
    if (!failure && cause)
        failure = cause;
}

platform::inet::Failure HttpRequest::FailureCause() const
{
    std::lock_guard lock(failureMutex);
    return failure;
}

void HttpRequest::ReadResponseInfo()
{
    // With no request handle (no connection, or no transfer thread), statusCode stays 0, and
    // ArrivedWhole is false.
    if (!requestHandle)
        return;
    std::string text;
    if (requestHandle->QueryStatusCode(text) && !text.empty())
        statusCode = LeadingNumber(text);
    text.clear();
    if (requestHandle->QueryContentLength(text) && !text.empty())
        contentLength = LeadingNumber(text);
    // The headers are kept only when present, so an absent one leaves the optional empty for the
    // retry delay.
    if (std::string value; requestHandle->QueryHeader("Retry-After", value))
        retryAfter = std::move(value);
    if (std::string value; requestHandle->QueryHeader("X-Ratelimit-Reset", value))
        rateLimitReset = std::move(value);
}

std::shared_ptr<platform::WorkerThread> HttpRequest::StopWorker()
{
    // At most one worker is stopped per call, the transfer one first. The caller gets it back to
    // wait on.
    if (Running(transferThread))
    {
        if (requestHandle)
            requestHandle->Close();
        requestHandle.reset();
        return transferThread;
    }
    if (Running(connectThread))
    {
        if (internetHandle)
            internetHandle->Close(); // aborts the connect attempt
        internetHandle.reset();
        return connectThread;
    }
    return nullptr;
}

bool HttpRequest::HasLiveWorker() const
{
    return Running(connectThread) || Running(transferThread);
}

void HttpRequest::Destroy()
{
    // The request handle is closed first, then the connection, then the session, the root that the
    // other two came from.
    platform::KillTimer(notifyWindow, static_cast<platform::UINT_PTR>(requestId));
    if (requestHandle)
    {
        requestHandle->Close();
        requestHandle.reset();
    }
    // connectHandle belongs to the connect thread until that thread is done;
    // an abandoned one is cut off through the root handle below and lets go
    // of it itself.
    if (!Running(connectThread))
    {
        if (connectHandle)
            connectHandle->Close();
        connectHandle.reset();
    }
    if (internetHandle)
    {
        internetHandle->Close();
        internetHandle.reset();
    }
    // Resetting these does not end the threads; a worker still running keeps the request alive
    // through its own capture.
    transferThread.reset();
    connectThread.reset();
}
