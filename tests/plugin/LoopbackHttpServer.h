/*
 * Runs an HTTP responder on the loopback interface, on a port the kernel picks, serving one
 * connection at a time. The constructor binds and listens, reads back the chosen port, and only
 * then starts a background thread running serve. serve polls the listener every 20 ms so it
 * notices running turning false. Each accepted client goes to answer, which reads up to the blank
 * line ending the headers, records the first request line under the mutex, optionally waits, then
 * writes the fixed status and body. The destructor clears running, joins the thread and closes the
 * listener; requestLines returns a copy taken under the same mutex.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 for the update-check tests: answers every
// request with one fixed status and body, and records the request lines.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer
{
public:
    explicit LoopbackHttpServer (std::string replyBody, int replyStatus = 200, int replyDelayMilliseconds = 0)
        : body (std::move (replyBody)), status (replyStatus), delayMilliseconds (replyDelayMilliseconds)
    {
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        // Port 0 asks the kernel for any free port; getsockname below reads back which one was
        // chosen.
        address.sin_port = 0;
        // On failure the constructor returns with port still 0 and no thread started, so baseUrl
        // is empty and the destructor has no thread to join.
        if (listener < 0 || ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
            || ::listen (listener, 8) != 0)
            return;

        socklen_t length = sizeof (address);
        ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length);
        port = ntohs (address.sin_port);
        thread = std::thread ([this] { serve(); });
    }

    ~LoopbackHttpServer()
    {
        running = false;
        if (thread.joinable())
            thread.join();
        if (listener >= 0)
            ::close (listener);
    }

    LoopbackHttpServer (const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator= (const LoopbackHttpServer&) = delete;

    // "http://127.0.0.1:<port>", or empty when the server could not start.
    std::string baseUrl() const { return port > 0 ? "http://127.0.0.1:" + std::to_string (port) : std::string(); }

    std::vector<std::string> requestLines() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return lines;
    }

    // A loopback address on which nothing listens (a port just released).
    static std::string addressWithNoServer()
    {
        // Binds to a kernel-chosen port, reads the number, then closes the socket without ever
        // listening, so the returned address names a port this process is not serving.
        const int fd = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        socklen_t length = sizeof (address);
        ::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length);
        ::close (fd);
        return "http://127.0.0.1:" + std::to_string (ntohs (address.sin_port));
    }

private:
    void serve()
    {
        while (running)
        {
            pollfd waiting { listener, POLLIN, 0 };
            // The 20 ms timeout bounds how long the destructor waits for this loop to see running
            // cleared. A timeout or error just loops back to check the flag.
            if (::poll (&waiting, 1, 20) <= 0)
                continue;
            const int client = ::accept (listener, nullptr, nullptr);
            if (client < 0)
                continue;
            answer (client);
            ::close (client);
        }
    }

    void answer (int client)
    {
        std::string request;
        char buffer[1024];
        // Reading stops at the end of the headers or at 64 KiB; any request body is left unread.
        while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 65536)
        {
            pollfd readable { client, POLLIN, 0 };
            // A client that stays silent for 2 s, or that closes, is dropped with no recorded line
            // and no reply.
            if (::poll (&readable, 1, 2000) <= 0)
                return;
            const auto got = ::recv (client, buffer, sizeof (buffer), 0);
            if (got <= 0)
                return;
            request.append (buffer, static_cast<size_t> (got));
        }

        {
            const std::lock_guard<std::mutex> guard (lock);
            // Keeps the text up to the first CRLF, such as "GET /path HTTP/1.1", which is the
            // whole request if no CRLF arrived before the size limit.
            lines.push_back (request.substr (0, request.find ("\r\n")));
        }

        // The delay is slept in 10 ms steps, each followed by a check of running, so the
        // destructor is not held for the full delay.
        for (int waited = 0; waited < delayMilliseconds && running; waited += 10)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        // Any status other than 200 gets the reason phrase "Error". Content-Length and Connection:
        // close let the client know where the body ends.
        const std::string reply = "HTTP/1.1 " + std::to_string (status) + (status == 200 ? " OK" : " Error")
                                  + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string (body.size())
                                  + "\r\nConnection: close\r\n\r\n" + body;
        size_t sent = 0;
        while (sent < reply.size())
        {
            // MSG_NOSIGNAL turns a peer that closed early into an error return instead of a
            // SIGPIPE. Partial sends continue from the offset already sent.
            const auto n = ::send (client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<size_t> (n);
        }
    }

    const std::string body;
    const int status;
    const int delayMilliseconds;
    int listener = -1;
    int port = 0;
    // Read by the serving thread and cleared by the destructor on another thread, hence atomic.
    std::atomic<bool> running { true };
    std::thread thread;
    mutable std::mutex lock;
    std::vector<std::string> lines; // under lock
};
