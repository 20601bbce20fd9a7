#pragma once
// One side of a game between two copies on two machines: the handshake, the
// shared menu's match starts, and the lockstep of a networked match.
//
// In a match both copies run every frame on the input of the player on turn. The
// side on turn runs at once on its own input and sends the record; the other side
// waits for the record of each frame and runs it, a spectator a little behind, and
// the roles swap with the turn. Every kCheckEvery frames both hash the match and
// compare; a difference ends the match on both with "out of sync".
//
// A side that gives up on the other says so (a Bye, sent a few times, and again
// to anything the other side still sends), so a side that comes back learns at
// once. A host whose partner has gone waits for another, when its transport can
// take one.
//
// Nothing here reads a clock or the network by itself: Service() is handed the
// time and reads the transport, so two sessions can run in one test.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/input_record.h"
#include "net/packet.h"
#include "net/transport.h"

namespace platform::net {

enum class Role { kHost, kJoiner };
enum class Link { kHandshake, kConnected, kRefused, kGone };

inline constexpr uint32_t kCheckEvery = 16;         // frames between state hashes
inline constexpr int64_t kSilenceNs = 4000000000;   // no word this long: the other side is gone
inline constexpr int64_t kHeartbeatNs = 100000000;  // a packet at least this often
// Acknowledgements and news wait at most this long to go; a new record goes at once.
inline constexpr int64_t kBatchNs = 25000000;
inline constexpr int kRecordCopies = 4;  // packets in a row that carry a new record
// Over a reliable link (Transport::Reliable) each record goes once and nothing
// goes again; a packet goes at least this often, so that the other side hears
// us well inside kSilenceNs even while a lost TCP segment waits for its
// retransmission (the packets held behind it then arrive at once).
inline constexpr int64_t kKeepAliveNs = 250000000;
inline constexpr size_t kMaxPending = 60 * 60 * 10;  // records held ahead of the frame run

class Session {
 public:
  // `seeds` gives the host each match's seed (std::random_device when empty).
  Session(Role role, std::string code, std::shared_ptr<Transport> transport,
          std::function<uint32_t()> seeds = {});

  // Reads what has arrived, answers it, and sends what is due. `nowNs` is a
  // steady clock in nanoseconds.
  void Service(int64_t nowNs);

  Role role() const { return role_; }
  Link link() const { return link_; }
  bool Connected() const { return link_ == Link::kConnected; }
  // Lines for the player about what happened (a refusal, a lost link, a desync),
  // oldest first; taken once.
  std::vector<std::string> TakeNotices();
  // Lines for the host's standard output: its partner gone and another awaited,
  // another joined. Taken once.
  std::vector<std::string> TakeNews();
  // The team slot this side plays: the host team 1 (bar at the top), the joiner team 0.
  int LocalSlot() const { return role_ == Role::kHost ? 1 : 0; }

  // --- the menu ---
  // The two-player plate was clicked here. False, with a notice, while the other
  // side plays a match of its own.
  bool RequestMatch();
  // This side plays a match of its own (against the computer) or is back at the
  // menu: the other side is told, and takes no two-player match meanwhile.
  void SetBusy(bool busy);
  // At the menu: the seed of the networked match that starts now, once.
  std::optional<uint32_t> TakeMatchStart();

  // --- a match ---
  bool InMatch() const { return phase_ == Phase::kMatch; }
  uint32_t Frame() const { return frame_; }  // frames of the match run so far
  // The latest state hash of this match here and the frame it was taken after
  // (0, 0 before the first): what a test compares between the two copies.
  std::pair<uint32_t, uint32_t> LastCheck() const {
    if (ownChecks_.empty()) return {0, 0};
    return {ownChecks_.rbegin()->first, ownChecks_.rbegin()->second};
  }
  enum class Step { kRun, kWait, kEnded };
  // Frame Frame() is next. With the local side on turn it runs on `local`; else on
  // the other side's record once that is here. kEnded: the match is over on this
  // side (the other side left it, the link is gone, or the copies disagreed).
  Step BeginFrame(bool localOnTurn, const InputRecord& local, InputRecord& use);
  // The other side's records for the next two frames are here: a spectator that
  // has fallen behind may run one more frame at once.
  bool HeldAhead() const;
  // After the frame's logic: `hash` of the match (every kCheckEvery frames), and
  // whether the match goes on. False when it ends here, for either reason.
  bool EndFrame(bool goesOn, std::optional<uint32_t> hash);
  // The local player left the match between frames.
  void Leave();

  // Figures for the measurements.
  uint64_t packetsSent = 0, packetsReceived = 0, packetsRefused = 0;

 private:
  void Handle(const Message& m, int64_t nowNs);
  void HandleState(const State& s, int64_t nowNs);
  void TakeAck(uint32_t ack, int64_t nowNs);
  int64_t ResendNs() const;
  size_t FirstDue(int64_t nowNs) const;
  void TakeRecords(const State& s);
  void Compare();
  void Send(const Message& m);
  void SendState(int64_t nowNs);
  void Refuse(RefuseReason why, std::string notice);
  void StartMatch(uint16_t match, uint32_t seed);
  void EndMatch(Phase how);
  void SayBye();
  void AnswerTheGone();
  void WaitForAnother();
  void HearBusy(const State& s);

  Role role_;
  std::string code_;
  std::shared_ptr<Transport> transport_;
  bool reliable_;  // the transport's, read once: no copies, no resends, States as changes
  // Over a reliable link: the States that went each way, which a change builds on.
  LinkMemory sent_, heard_;
  LinkMemory* Heard() { return reliable_ ? &heard_ : nullptr; }
  std::function<uint32_t()> seeds_;
  Link link_ = Link::kHandshake;
  std::vector<std::string> notices_, news_;
  bool hadPartner_ = false;  // the host: someone joined before, so a new join is news
  int64_t lastHeardNs_ = -1, lastSentNs_ = -1;
  bool dirty_ = false;        // something new to tell
  bool gapSeen_ = false;      // records came past a lost one since the last packet
  bool freshRecord_ = false;  // a record not sent yet, which goes at once

  // Matches of this side's own against the computer, counted, and whether one runs.
  uint8_t alone_ = 0;
  bool busy_ = false;
  bool asked_ = false;  // the joiner: a click on the plate not answered by a match yet

  // This side's match.
  uint16_t match_ = 0;
  Phase phase_ = Phase::kMenu;
  uint32_t seed_ = 0;
  uint32_t frame_ = 0;
  uint32_t endFrame_ = 0;
  bool startWanted_ = false;  // the host: a click here or the joiner's asks for a match
  uint8_t requests_ = 0;      // the joiner: clicks counted

  // Our records the other side may not hold yet: sequence numbers from sentBase_.
  // A new record goes in the next kRecordCopies packets, then again only when no
  // acknowledgement came within ResendNs() of its last sending.
  struct Outgoing {
    uint32_t frame;
    InputRecord record;
    int copies = 0;
    bool wanted = false;  // the other side has told of a gap from here
    int64_t firstSentNs = -1, lastSentNs = -1;
  };
  std::deque<Outgoing> outgoing_;
  uint32_t sentBase_ = 0, nextSeq_ = 0;
  // The round trip from a record's first sending to its acknowledgement,
  // smoothed, and its spread; none measured yet while srttNs_ < 0.
  int64_t srttNs_ = -1, rttSpreadNs_ = 0;
  // Its records for frames not run yet, and how many of its records we hold.
  std::map<uint32_t, InputRecord> pending_;
  uint32_t received_ = 0;
  // Hashes after a frame count, ours and theirs; a few of ours go with each packet.
  std::map<uint32_t, uint32_t> ownChecks_, peerChecks_;
  int checkSends_ = 0;

  // What the other side last told us.
  uint16_t peerMatch_ = 0;
  Phase peerPhase_ = Phase::kMenu;
  std::optional<uint32_t> peerSeed_, peerEnd_;
  uint8_t peerRequests_ = 0;
  uint8_t peerAlone_ = 0;
  bool peerBusy_ = false;
};

}  // namespace platform::net
