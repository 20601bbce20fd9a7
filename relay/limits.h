#pragma once
// Every bound the relay puts on what a client can make it hold or do, in one
// place. A match sends some 40 to 60 messages a second each way, most under 40
// bytes, about 1.5 KB/s (bench/net_traffic_bench); the rates below leave room for
// a burst after a stalled link delivers at once, and nothing more.
#include <cstddef>
#include <cstdint>

namespace relay {

struct Limits {
  size_t maxMessageBytes = 4096;  // the game's largest packet is 1200 bytes
  double messagesPerSecond = 240, messageBurst = 480;
  double bytesPerSecond = 48 * 1024, byteBurst = 96 * 1024;
  // What waits for a seat that does not read; beyond either, the seat is dropped.
  size_t maxQueuedMessages = 256, maxQueuedBytes = 64 * 1024;
  int maxConnectionsPerAddress = 16;
  int maxRoomsPerAddress = 4;  // rooms made by an address that are still open
  double wrongCodesPerMinute = 10;
  size_t maxConnections = 20000;           // the whole process, handshakes included
  size_t maxAddresses = 80000;             // addresses remembered (connections, wrong codes)
  int64_t handshakeMs = 10000;             // from the TCP connection to the upgraded WebSocket
  int64_t idleMs = 30000;                  // a seat silent this long (pongs count) is gone
  int64_t pingEveryMs = 10000;             // the relay pings each seat this often
  int64_t waitForJoinMs = 10 * 60 * 1000;  // --room-wait
  // An expired room's code is answered "room expired" (and given to no new
  // room) this long after its wait ran out; the oldest of more are forgotten.
  int64_t keepExpiredCodesMs = 60 * 60 * 1000;
  size_t maxExpiredCodes = 20000;
  int64_t closeGraceMs = 5000;    // a closed seat's connection is cut after this
  size_t maxRequestBytes = 2048;  // the HTTP upgrade request, headers included
};

}  // namespace relay
