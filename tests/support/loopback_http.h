/*
 * Runs a one-thread server that handles connections one after another. The constructor binds and
 * listens before it starts the thread, so a client may connect as soon as it returns; callers
 * check ok() first, then use url(). The serving thread shares only the stop flag and the request
 * count as changing state, both atomic.
 */
#pragma once
// A tiny http server on 127.0.0.1 for tests: it answers every GET with one fixed reply,
// optionally late. It serves at most `maxRequests` requests, lives at most `lifetime` seconds
// and stops when destroyed, whichever comes first.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace testsupport {

class LoopbackHttpServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    double delaySeconds = 0;  // wait this long before answering
  };

  explicit LoopbackHttpServer(Reply reply, int maxRequests = 4, double lifetime = 15)
      : reply_(std::move(reply)), maxRequests_(maxRequests) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one.
    addr.sin_port = 0;
    int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0) {
      ::close(fd_);
      // With -1 here, ok() is false, no thread starts and the destructor has nothing to close.
      fd_ = -1;
      return;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                        std::chrono::duration<double>(lifetime));
    // Started last, because Serve reads the socket and the deadline without a lock.
    thread_ = std::thread([this] { Serve(); });
  }

  ~LoopbackHttpServer() {
    stop_ = true;
    // Joined before the socket is closed, so Serve never polls a closed descriptor.
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }

  // Tells only that the setup worked; it stays true after serving has ended.
  bool ok() const { return fd_ >= 0; }
  int port() const { return port_; }
  std::string url(const std::string& path = "/remote.json") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int requests() const { return requests_.load(); }

  // A loopback port that nothing listens on: a connection to it is refused.
  static int ClosedPort() {
    // Bound but never listened on, then closed; only the number is kept.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
  }

 private:
  bool Expired() const { return stop_ || std::chrono::steady_clock::now() > deadline_; }

  void Serve() {
    while (!Expired() && requests_ < maxRequests_) {
      pollfd p{fd_, POLLIN, 0};
      // Waits at most 50 ms, so a stop or the deadline is noticed even when no client comes.
      if (::poll(&p, 1, 50) <= 0) continue;
      int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      // Counted on accept, before the request is read or answered, so a test can see a request
      // whose reply is still delayed.
      ++requests_;
      ReadRequest(client);
      // Answer late in small steps, so that a stop is never held up.
      auto answerAt = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                             std::chrono::duration<double>(reply_.delaySeconds));
      while (!Expired() && std::chrono::steady_clock::now() < answerAt)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::string text = "HTTP/1.1 " + std::to_string(reply_.status) + " Reply\r\nContent-Type: application/json\r\n" +
                         "Content-Length: " + std::to_string(reply_.body.size()) + "\r\nConnection: close\r\n\r\n" +
                         reply_.body;
      (void)!::send(client, text.data(), text.size(), MSG_NOSIGNAL);
      ::close(client);
    }
  }

  static void ReadRequest(int client) {
    std::string request;
    char buffer[1024];
    // Reads up to the blank line that ends the headers, since one recv may bring only part of
    // them. A silent client is given up after 40 waits of 50 ms, about 2 seconds, and is still
    // answered.
    for (int i = 0; i < 40 && request.find("\r\n\r\n") == std::string::npos && request.size() < 8192; ++i) {
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
  }

  Reply reply_;
  int maxRequests_;
  int fd_ = -1;
  int port_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

}  // namespace testsupport
