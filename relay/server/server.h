#pragma once
// The relay's network side: TCP, HTTP and WebSocket (Boost.Beast, all of it in
// server.cpp), on one io_context run by `threads` threads. It carries out what
// RelayCore decides and decides nothing itself.
#include <cstdint>
#include <string>

#include "relay/limits.h"
#include "relay/relay_core.h"

namespace relay {

struct ServerOptions {
  std::string address = "127.0.0.1";
  uint16_t port = 35141;
  // Take the client's address from the X-Forwarded-For header the front proxy
  // sets (its last entry); without it, the connection's own address counts.
  bool trustProxy = false;
  // Threads on the one io_context: the cores one process can use. More than
  // one share the rules under a mutex; the sockets' system calls run side by side.
  int threads = 1;
  Limits limits;
};

// Serves until SIGTERM or SIGINT, then closes every seat with "server restarting"
// and returns 0 once they are gone; 1 when it cannot listen. Prints
// "listening on ADDR:PORT" through `log` once it listens (the port chosen when 0).
int RunServer(const ServerOptions& options, EventLog& log);

}  // namespace relay
