/*
 * Turns the core's counts into one page of text: for each metric its header pair, then its
 * samples. What is true at this moment, such as rooms waiting or playing, is asked of the core and
 * shown as a gauge, while the running totals come from its Figures.
 */
#include "relay/metrics.h"

namespace relay {
namespace {

// Gives a metric its one unlabelled sample, so name a with value 3 ends in "a 3". Each call writes
// the headers again, which is why metrics with several labelled samples are built by hand.
void Add(std::string& out, const char* name, const char* type, const char* help, uint64_t value) {
  out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
  out += std::string(name) + " " + std::to_string(value) + "\n";
}

}  // namespace

std::string RenderMetrics(const RelayCore& core) {
  const RelayCore::Figures& f = core.figures();
  std::string out;
  out +=
      "# HELP antipodes_relay_rooms Rooms open now, by state.\n# TYPE antipodes_relay_rooms "
      "gauge\n";
  out += "antipodes_relay_rooms{state=\"waiting\"} " + std::to_string(core.RoomsWaiting()) + "\n";
  out += "antipodes_relay_rooms{state=\"playing\"} " + std::to_string(core.RoomsPlaying()) + "\n";
  Add(out, "antipodes_relay_connections", "gauge", "Connections open now, handshakes included.",
      core.Connections());
  Add(out, "antipodes_relay_rooms_created_total", "counter", "Rooms made.", f.roomsCreated);
  Add(out, "antipodes_relay_rooms_joined_total", "counter", "Rooms that got their second seat.",
      f.roomsJoined);
  Add(out, "antipodes_relay_messages_forwarded_total", "counter",
      "Messages passed to the other seat.", f.messagesForwarded);
  Add(out, "antipodes_relay_bytes_forwarded_total", "counter",
      "Message bytes passed to the other seat.", f.bytesForwarded);
  Add(out, "antipodes_relay_connections_refused_total", "counter",
      "Connections cut at once: the relay or the address held all it may.", f.connectionsRefused);
  out +=
      "# HELP antipodes_relay_closes_total Seats closed by the relay, by reason.\n"
      "# TYPE antipodes_relay_closes_total counter\n";
  for (size_t i = 0; i < f.closes.size(); ++i) {
    // Slot 0 is kNoSuchRoom, undoing the subtraction in RelayCore::Close; both must keep the same
    // base. Reasons not yet used are printed with 0.
    const auto why = static_cast<RelayClose>(static_cast<size_t>(RelayClose::kNoSuchRoom) + i);
    out += "antipodes_relay_closes_total{reason=\"" +
           std::string(platform::net::RelayCloseName(why)) + "\"} " + std::to_string(f.closes[i]) +
           "\n";
  }
  return out;
}

}  // namespace relay
