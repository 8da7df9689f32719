// A pipe's writing end fed from a thread of its own (POSIX), so that a reader of any size gets every
// byte while the test goes on; SIGPIPE is held back in that thread, so a reader that stops early
// ends the writing only. The end is closed once every byte is written.
#pragma once

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

class PipeFeeder {
public:
    PipeFeeder(int fd, std::string bytes)
        : thread_([fd, bytes = std::move(bytes)] {
              sigset_t pipeSignal;
              sigemptyset(&pipeSignal);
              sigaddset(&pipeSignal, SIGPIPE);
              pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
              for (std::size_t at = 0; at < bytes.size();) {
                  ssize_t put = write(fd, bytes.data() + at, bytes.size() - at);
                  if (put < 0 && errno == EINTR) continue;
                  if (put <= 0) break;
                  at += static_cast<std::size_t>(put);
              }
              close(fd);
          }) {}
    ~PipeFeeder() { thread_.join(); }
    PipeFeeder(const PipeFeeder&) = delete;
    PipeFeeder& operator=(const PipeFeeder&) = delete;

private:
    std::thread thread_;
};
