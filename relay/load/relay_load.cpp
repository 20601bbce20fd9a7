// antipodes-relay-load: headless players for the relay. It opens ROOMS rooms
// through the relay's protocol (a creator asks for a room, a joiner takes its
// code), then every seat sends what a match sends (RATE messages a second of
// SIZE bytes from the creator, as the seat on turn, JOINER_RATE from the joiner,
// spread evenly) and times each message from its sending to its arrival at the
// other seat by the send time it carries. Each thread has its own io_context and
// its own seats; rooms open at OPEN_PER_SECOND, spread over the threads. Its phases, for
// relay/load/scale_run.sh:
//
//   "paired R/N"             every room has both seats (or what came in time)
//   "traffic ..."            after SECONDS of traffic: the forwarding latency
//   "ready"                  then waits for SIGUSR1: a relay has just been killed
//   "killed ..."             8 s later: the rooms that closed, and how soon
//   "waiting"                then waits for SIGUSR2: the relay is back
//   "new R/M"                NEW more rooms opened, and how many paired
//   "result ok|FAILED ..."   the checks; the exit status is 0 only if ok
//
// Each room's seats connect from their own loopback address (127.X.Y.Z), as
// players would from theirs, so the relay's per-address limits hold as shipped.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "net/websocket/relay_protocol.h"

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = beast::error_code;
using namespace std::chrono_literals;

// CPU time of every thread of this process so far.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Options {
  std::string host = "127.0.0.1", port = "8080", prefix = "/relay";
  int rooms = 200, seconds = 10, rate = 60, size = 24, threads = 2, newRooms = 0;
  int joinerRate = 0;        // the joiner's messages a second (0: `rate`)
  int openPerSecond = 1000;  // rooms opened a second, over all threads
  bool kill = false;         // wait for the kill and the restart signals
  // Poll instead of sleeping: on loopback a write that wakes a sleeping reader
  // pays for the wake-up in the writer's own system call, which a relay whose
  // players are on other machines never does.
  bool spin = false;
  int addressBase = 77;  // seats connect from 127.addressBase.x.y
};

// Latency in 10 µs steps up to 2 s.
struct Histogram {
  static constexpr int kSteps = 200000;
  std::vector<uint64_t> counts = std::vector<uint64_t>(kSteps + 1);
  uint64_t total = 0;
  void Add(int64_t ns) {
    counts[std::min<int64_t>(kSteps, std::max<int64_t>(0, ns / 10000))]++;
    ++total;
  }
  void Merge(const Histogram& o) {
    for (int i = 0; i <= kSteps; ++i) counts[i] += o.counts[i];
    total += o.total;
  }
  double Quantile(double q) const {
    uint64_t seen = 0;
    for (int i = 0; i <= kSteps; ++i)
      if ((seen += counts[i]) >= q * static_cast<double>(total)) return i * 0.01;  // ms
    return kSteps * 0.01;
  }
};

enum Phase : int { kOpening, kMeasuring, kRunning, kStopping };

struct Worker;

struct Seat : std::enable_shared_from_this<Seat> {
  Seat(Worker& w, asio::io_context& io) : worker(w), ws(io) {}
  Worker& worker;
  websocket::stream<beast::tcp_stream> ws;
  beast::flat_buffer in;
  std::deque<std::string> out;
  bool writing = false, open = false, paired = false, closed = false;
  int64_t closedNs = 0, lastHeardNs = 0;
  std::string closeWords;
  std::shared_ptr<Seat> partner;  // the creator holds its joiner, for the code
  bool creator = false;
  uint32_t room = 0, sent = 0;
  asio::ip::address_v4 from;
};

struct Worker {
  explicit Worker(const Options& o) : options(o) {}
  const Options& options;
  asio::io_context io{1};
  std::vector<std::shared_ptr<Seat>> seats;
  std::vector<std::pair<uint32_t, asio::ip::address_v4>> toOpen;  // rooms still to open
  std::mutex mutex;                                               // guards `latency` and `toOpen`
  Histogram latency;
  std::atomic<int> pairedRooms{0}, failedRooms{0};
  std::atomic<uint64_t> messages{0};
  uint64_t tick = 0;
  double toOpenNow = 0;  // rooms this thread may open by now, for the pace
  std::unique_ptr<asio::steady_timer> timer;
  std::mt19937 random{std::random_device{}()};
  std::vector<std::string> failures;  // close words of seats that never paired

  void Connect(const std::shared_ptr<Seat>& s, const std::string& target);
  void Read(const std::shared_ptr<Seat>& s);
  void Write(const std::shared_ptr<Seat>& s);
  void Closed(const std::shared_ptr<Seat>& s, const std::string& words) {
    if (s->closed) return;
    s->closed = true;
    s->closedNs = NowNs();
    s->closeWords = words;
    if (!s->paired) {
      failedRooms++;
      if (failures.size() < 5)
        failures.push_back((s->creator ? "creator: " : "joiner: ") +
                           std::string(s->open ? "" : "before its handshake: ") + words);
    }
    error_code ignored;
    beast::get_lowest_layer(s->ws).socket().close(ignored);
  }
  void OpenRoom(uint32_t room, asio::ip::address_v4 from) {
    auto creator = std::make_shared<Seat>(*this, io);
    creator->creator = true;
    creator->room = room;
    creator->from = from;
    seats.push_back(creator);
    std::string route;
    for (size_t i = 0; i < platform::net::kRouteChars; ++i)
      route.push_back(platform::net::kCrockfordDigits[random() % 32]);
    Connect(creator, platform::net::NewRoomPath(options.prefix, route));
  }
  void Tick(std::atomic<int>& phase);
};

void Worker::Connect(const std::shared_ptr<Seat>& s, const std::string& target) {
  auto& sock = beast::get_lowest_layer(s->ws).socket();
  error_code ec;
  sock.open(tcp::v4(), ec);
  if (!ec) sock.bind(tcp::endpoint(s->from, 0), ec);
  if (ec) return Closed(s, "cannot bind " + s->from.to_string() + ": " + ec.message());
  const tcp::endpoint relay(asio::ip::make_address(options.host),
                            static_cast<uint16_t>(std::stoi(options.port)));
  beast::get_lowest_layer(s->ws).expires_after(20s);
  beast::get_lowest_layer(s->ws).async_connect(relay, [this, s, target](error_code connected) {
    if (connected) return Closed(s, "connect: " + connected.message());
    beast::get_lowest_layer(s->ws).socket().set_option(tcp::no_delay(true), connected);
    s->ws.async_handshake(options.host + ":" + options.port, target, [this, s](error_code shaken) {
      if (shaken) return Closed(s, "handshake: " + shaken.message());
      beast::get_lowest_layer(s->ws).expires_never();
      s->open = true;
      Read(s);
    });
  });
}

void Worker::Read(const std::shared_ptr<Seat>& s) {
  s->ws.async_read(s->in, [this, s](error_code ec, size_t) {
    if (ec) {
      const auto& why = s->ws.reason();
      return Closed(s, ec == websocket::error::closed
                           ? std::string(why.reason.data(), why.reason.size())
                           : ec.message());
    }
    const auto data = s->in.cdata();
    const std::string_view text(static_cast<const char*>(data.data()), data.size());
    const int64_t now = NowNs();
    if (s->ws.got_text()) {
      if (text.substr(0, 5) == "room " && s->creator) {
        auto joiner = std::make_shared<Seat>(*this, io);
        joiner->room = s->room;
        joiner->from = s->from;
        s->partner = joiner;
        seats.push_back(joiner);
        const std::string code(text.substr(5));
        Connect(joiner, platform::net::JoinRoomPath(options.prefix, code));
      } else if (text == platform::net::kPairedMessage) {
        s->paired = true;
        s->lastHeardNs = now;
        if (!s->creator) pairedRooms++;
      }
    } else if (data.size() >= 8) {
      int64_t stamp = 0;
      std::memcpy(&stamp, data.data(), 8);
      s->lastHeardNs = now;
      messages++;
      if (stamp > 0) {
        std::lock_guard lock(mutex);
        latency.Add(now - stamp);
      }
    }
    s->in.clear();
    Read(s);
  });
}

void Worker::Write(const std::shared_ptr<Seat>& s) {
  if (s->out.empty() || s->closed) {
    s->writing = false;
    return;
  }
  s->writing = true;
  // Timed from the moment it leaves for the network: a message that waited in
  // this generator's own queue is not the relay's delay.
  int64_t stamp = 0;
  std::memcpy(&stamp, s->out.front().data(), 8);
  if (stamp > 0) {
    stamp = NowNs();
    std::memcpy(s->out.front().data(), &stamp, 8);
  }
  s->ws.binary(true);
  s->ws.async_write(asio::buffer(s->out.front()), [this, s](error_code ec, size_t) {
    if (ec) return Closed(s, "write: " + ec.message());
    s->out.pop_front();
    Write(s);
  });
}

// Every millisecond: rooms to open, and the seats whose turn it is to send.
void Worker::Tick(std::atomic<int>& phase) {
  const int p = phase.load();
  if (p == kStopping) {
    for (auto& s : seats)
      if (!s->closed) {
        error_code ignored;
        beast::get_lowest_layer(s->ws).socket().close(ignored);
      }
    return;
  }
  {
    std::lock_guard lock(mutex);
    // Paced, so that the handshakes of a few thousand rooms do not all come at once.
    if (toOpen.empty()) toOpenNow = 0;
    toOpenNow += options.openPerSecond / 1000.0 / options.threads;
    for (; toOpenNow >= 1 && !toOpen.empty(); toOpenNow -= 1) {
      OpenRoom(toOpen.back().first, toOpen.back().second);
      toOpen.pop_back();
    }
  }
  // A match: the seat on turn sends more than the one waiting (the creator
  // plays `rate`, the joiner `joinerRate`).
  const uint64_t creatorEvery = static_cast<uint64_t>(std::max(1, 1000 / options.rate));
  const uint64_t joinerEvery = static_cast<uint64_t>(
      std::max(1, 1000 / (options.joinerRate ? options.joinerRate : options.rate)));
  const int64_t now = NowNs();
  for (size_t i = 0; i < seats.size(); ++i) {
    auto& s = seats[i];
    if (!s->paired || s->closed || (tick + i) % (s->creator ? creatorEvery : joinerEvery) != 0)
      continue;
    std::string m(static_cast<size_t>(options.size), '\0');
    const int64_t stamp = p == kMeasuring ? now : -1;  // only the measured phase is timed
    std::memcpy(m.data(), &stamp, 8);
    std::memcpy(m.data() + 8, &s->sent, 4);
    ++s->sent;
    if (s->out.size() > 1000) continue;  // a stalled link: the relay will drop it
    s->out.push_back(std::move(m));
    if (!s->writing) Write(s);
  }
  ++tick;
  timer->expires_at(timer->expiry() + 1ms);
  timer->async_wait([this, &phase](error_code ec) {
    if (!ec) Tick(phase);
  });
}

bool ReadOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto num = [&](int& out, int min, int max) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      const long v = std::strtol(argv[++i], &end, 10);
      if (*end || v < min || v > max) return false;
      out = static_cast<int>(v);
      return true;
    };
    bool ok = true;
    if (a == "--url") {
      if (i + 1 >= argc) return false;
      std::string u = argv[++i];
      if (u.rfind("ws://", 0) != 0) return false;
      u = u.substr(5);
      const size_t slash = u.find('/'), colon = u.find(':');
      if (colon == std::string::npos || slash == std::string::npos || colon > slash) return false;
      o.host = u.substr(0, colon);
      o.port = u.substr(colon + 1, slash - colon - 1);
      o.prefix = u.substr(slash);
    } else if (a == "--rooms")
      ok = num(o.rooms, 1, 100000);
    else if (a == "--seconds")
      ok = num(o.seconds, 1, 3600);
    else if (a == "--rate")
      ok = num(o.rate, 1, 1000);
    else if (a == "--size")
      ok = num(o.size, 12, 4000);
    else if (a == "--joiner-rate")
      ok = num(o.joinerRate, 1, 1000);
    else if (a == "--open-per-second")
      ok = num(o.openPerSecond, 1, 100000);
    else if (a == "--spin")
      o.spin = true;
    else if (a == "--threads")
      ok = num(o.threads, 1, 64);
    else if (a == "--new-rooms")
      ok = num(o.newRooms, 0, 100000);
    else if (a == "--address-base")
      ok = num(o.addressBase, 1, 254);
    else if (a == "--kill")
      o.kill = true;
    else
      return false;
    if (!ok) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ReadOptions(argc, argv, o)) {
    std::fprintf(
        stderr,
        "usage: antipodes-relay-load --url ws://HOST:PORT/PREFIX [--rooms N] [--seconds T] [--rate "
        "MSG_PER_S] [--joiner-rate MSG_PER_S] [--size BYTES] [--threads N] [--open-per-second N] "
        "[--spin] [--kill --new-rooms M] [--address-base B]\n");
    return 2;
  }
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGUSR1);
  sigaddset(&signals, SIGUSR2);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::atomic<int> phase{kOpening};
  std::vector<std::unique_ptr<Worker>> workers;
  for (int t = 0; t < o.threads; ++t) workers.push_back(std::make_unique<Worker>(o));
  // Room r's seats come from 127.B.(r / 250).(r % 250 + 1).
  auto address = [&](uint32_t r) {
    return asio::ip::address_v4(static_cast<uint32_t>(
        127u << 24 | static_cast<uint32_t>(o.addressBase) << 16 | (r / 250) << 8 | (r % 250 + 1)));
  };
  auto queueRooms = [&](uint32_t first, uint32_t count) {
    for (uint32_t r = first; r < first + count; ++r) {
      Worker& w = *workers[r % workers.size()];
      std::lock_guard lock(w.mutex);
      w.toOpen.insert(w.toOpen.begin(), {r, address(r)});
    }
  };
  queueRooms(0, static_cast<uint32_t>(o.rooms));
  std::vector<std::thread> threads;
  for (auto& w : workers) {
    threads.emplace_back([&w, &phase, &o] {
      w->timer = std::make_unique<asio::steady_timer>(w->io, std::chrono::steady_clock::now());
      w->Tick(phase);
      if (!o.spin) {
        w->io.run();
        return;
      }
      do w->io.poll();
      while (!w->io.stopped());
    });
  }
  auto paired = [&] {
    int n = 0;
    for (auto& w : workers) n += w->pairedRooms.load();
    return n;
  };
  auto failed = [&] {
    int n = 0;
    for (auto& w : workers) n += w->failedRooms.load();
    return n;
  };
  auto waitPaired = [&](int want) {
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (paired() < want && paired() + failed() < want &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
  };
  waitPaired(o.rooms);
  const int pairedFirst = paired();
  std::printf("paired %d/%d\n", pairedFirst, o.rooms);
  std::fflush(stdout);

  auto messages = [&] {
    uint64_t n = 0;
    for (auto& w : workers) n += w->messages.load();
    return n;
  };
  phase = kMeasuring;
  const uint64_t m0 = messages();
  const int64_t t0 = NowNs();
  const double cpu0 = CpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(o.seconds));
  phase = kRunning;
  const double elapsed = static_cast<double>(NowNs() - t0) / 1e9;
  const double cores = (CpuSeconds() - cpu0) / elapsed;
  const uint64_t m1 = messages();
  std::this_thread::sleep_for(200ms);  // the last timed messages arrive
  Histogram all;
  for (auto& w : workers) {
    std::lock_guard lock(w->mutex);
    all.Merge(w->latency);
  }
  std::printf(
      "traffic seconds=%.1f messages_per_s=%.0f timed=%llu p50_ms=%.2f p99_ms=%.2f p999_ms=%.2f "
      "max_ms=%.2f generator_cores=%.2f\n",
      elapsed, static_cast<double>(m1 - m0) / elapsed, static_cast<unsigned long long>(all.total),
      all.Quantile(0.5), all.Quantile(0.99), all.Quantile(0.999), all.Quantile(1.0), cores);
  std::fflush(stdout);

  int64_t killNs = 0;
  int newPaired = 0;
  bool ok = pairedFirst == o.rooms && all.total > 0;
  if (o.kill) {
    std::printf("ready\n");
    std::fflush(stdout);
    timespec wait{300, 0};
    if (sigtimedwait(&signals, nullptr, &wait) != SIGUSR1) {
      std::printf("result FAILED no kill signal\n");
      return 1;
    }
    killNs = NowNs();
    std::this_thread::sleep_for(8s);
    std::printf("killed\nwaiting\n");
    std::fflush(stdout);
    if (sigtimedwait(&signals, nullptr, &wait) != SIGUSR2) {
      std::printf("result FAILED no restart signal\n");
      return 1;
    }
    const int before = paired();
    queueRooms(static_cast<uint32_t>(o.rooms), static_cast<uint32_t>(o.newRooms));
    waitPaired(before + o.newRooms);
    newPaired = paired() - before;
    std::this_thread::sleep_for(1s);  // the survivors' traffic after the restart
  }
  const int64_t stopNs = NowNs();  // closes from here on are the generator's own
  phase = kStopping;
  for (auto& t : threads) t.join();

  if (o.kill) {
    // Everything below is read after the workers have ended.
    int closedRooms = 0, closedEarly = 0, silentSurvivors = 0, survivors = 0;
    double slowestCloseMs = 0;
    for (auto& w : workers) {
      for (auto& s : w->seats) {
        if (!s->creator || s->room >= static_cast<uint32_t>(o.rooms) || !s->partner) continue;
        const Seat& j = *s->partner;
        auto closedBy = [&](const Seat& x) { return x.closed && x.closedNs < stopNs; };
        if ((closedBy(*s) && s->closedNs < killNs) || (closedBy(j) && j.closedNs < killNs))
          ++closedEarly;
        if (closedBy(*s) || closedBy(j)) {
          ++closedRooms;
          const int64_t last =
              std::max(closedBy(*s) ? s->closedNs : 0, closedBy(j) ? j.closedNs : 0);
          slowestCloseMs = std::max(slowestCloseMs, static_cast<double>(last - killNs) / 1e6);
        } else {
          ++survivors;
          if (s->lastHeardNs < killNs + 5'000'000'000 || j.lastHeardNs < killNs + 5'000'000'000)
            ++silentSurvivors;
        }
      }
    }
    std::printf(
        "killed closed_rooms=%d slowest_close_ms=%.0f closed_before_kill=%d survivors=%d "
        "survivors_without_traffic=%d new_paired=%d/%d\n",
        closedRooms, slowestCloseMs, closedEarly, survivors, silentSurvivors, newPaired,
        o.newRooms);
    ok = ok && closedEarly == 0 && silentSurvivors == 0 && closedRooms > 0 &&
         newPaired == o.newRooms;
  }
  std::string why;
  for (auto& w : workers)
    for (auto& f : w->failures) why += " [" + f + "]";
  std::printf("result %s%s\n", ok ? "ok" : "FAILED", why.c_str());
  return ok ? 0 : 1;
}
