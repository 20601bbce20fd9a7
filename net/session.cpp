#include "net/session.h"

#include <algorithm>
#include <random>
#include <utility>

namespace platform::net {
namespace {

// A refusal or a Bye goes several times: it is the last packet, and it may be lost.
constexpr int kRefusalCopies = 3;
constexpr int kByeCopies = 3;
// Checks kept on each side: enough to cover a spectator a few seconds behind.
constexpr size_t kChecksKept = 64;
constexpr int kCheckCopies = 4;
// A record not acknowledged goes again after about a round trip, measured; the
// acknowledgement may wait for the other side's heartbeat, which the measure
// takes in.
constexpr int64_t kMinResendNs = 2 * kBatchNs;
constexpr int64_t kMaxResendNs = 1000000000;
constexpr int64_t kFirstResendNs = 250000000;  // before any round trip is measured

uint32_t RandomSeed() {
  std::random_device device;
  return device();
}

std::string VersionsText(unsigned theirs) {
  return "(network protocol " + std::to_string(theirs) + "; this copy has " +
         std::to_string(kProtocolVersion) + ")";
}

std::string RefusalText(RefuseReason why, uint8_t hostVersion) {
  switch (why) {
    case RefuseReason::kWrongCode:
      return "the host refused the join code";
    case RefuseReason::kWrongVersion:
      return "the host runs another version of Antipodes " + VersionsText(hostVersion);
    case RefuseReason::kNotAntipodes:
      return "the host did not take this for a copy of Antipodes";
    case RefuseReason::kTaken:
      return "that game already has a player";
  }
  return "the host refused";
}

constexpr const char* kPeerBusy =
    "the other player is playing against the computer: a two-player match can start once both "
    "are at the menu";

void Trim(std::map<uint32_t, uint32_t>& checks) {
  while (checks.size() > kChecksKept) checks.erase(checks.begin());
}

}  // namespace

Session::Session(Role role, std::string code, std::shared_ptr<Transport> transport,
                 std::function<uint32_t()> seeds)
    : role_(role),
      code_(std::move(code)),
      transport_(std::move(transport)),
      reliable_(transport_->Reliable()),
      seeds_(seeds ? std::move(seeds) : RandomSeed) {}

std::vector<std::string> Session::TakeNotices() { return std::exchange(notices_, {}); }
std::vector<std::string> Session::TakeNews() { return std::exchange(news_, {}); }

void Session::Service(int64_t nowNs) {
  if (link_ == Link::kRefused || link_ == Link::kGone) {
    if (role_ != Role::kHost || !transport_->TakeNext()) {
      AnswerTheGone();
      return;
    }
    WaitForAnother();
  }
  if (lastHeardNs_ < 0) lastHeardNs_ = nowNs;
  transport_->Service();
  std::vector<uint8_t> bytes;
  while (transport_->Receive(bytes)) {
    DecodeError error;
    const std::optional<Message> m = Decode(bytes, &error, Heard());
    if (!m) {
      ++packetsRefused;
      // Before the handshake a stranger is told why it is turned away; after it,
      // a bad packet is dropped and the next good one carries on.
      if (role_ == Role::kHost && link_ == Link::kHandshake) {
        if (error == DecodeError::kWrongVersion)
          Refuse(RefuseReason::kWrongVersion,
                 "refused a player with another version of Antipodes " +
                     VersionsText(VersionOf(bytes).value_or(0)));
        else
          Refuse(RefuseReason::kNotAntipodes,
                 "refused a connection that is not a copy of Antipodes");
        return;
      }
      continue;
    }
    ++packetsReceived;
    lastHeardNs_ = nowNs;
    Handle(*m, nowNs);
    if (link_ == Link::kRefused) return;
    if (link_ == Link::kGone) break;
  }
  if (link_ == Link::kGone) {
    // Told by the other side's Bye.
  } else if (transport_->Closed()) {
    if (link_ == Link::kConnected) {
      const std::string why = transport_->CloseReason();
      notices_.push_back(why.empty() ? "the other player has left" : why);
    }
    link_ = Link::kGone;
  } else if (nowNs - lastHeardNs_ > kSilenceNs && link_ == Link::kConnected) {
    notices_.push_back("no word from the other player for 4 s: the connection is lost");
    SayBye();
    link_ = Link::kGone;
  }
  if (link_ == Link::kGone) {
    if (phase_ == Phase::kMatch) EndMatch(Phase::kEnded);
    return;
  }
  const int64_t quiet = nowNs - lastSentNs_;
  const bool due =
      lastSentNs_ < 0 || quiet >= (reliable_ ? kKeepAliveNs : kHeartbeatNs) ||
      (freshRecord_ && link_ == Link::kConnected) ||
      ((dirty_ || gapSeen_ || (phase_ == Phase::kMatch && FirstDue(nowNs) < outgoing_.size())) &&
       quiet >= kBatchNs);
  if (due) {
    if (link_ == Link::kConnected)
      SendState(nowNs);
    else if (role_ == Role::kJoiner)
      Send(Message{.kind = Message::Kind::kHello, .hello = {code_}, .refuse = {}, .state = {}});
    lastSentNs_ = nowNs;
  }
  transport_->Service();
}

void Session::Handle(const Message& m, int64_t nowNs) {
  switch (m.kind) {
    case Message::Kind::kHello:
      if (role_ != Role::kHost) return;
      if (link_ == Link::kConnected) {
        if (m.hello.code == code_)
          Send(Message{.kind = Message::Kind::kWelcome, .hello = {}, .refuse = {}, .state = {}});
        return;
      }
      if (m.hello.code != code_) {
        Refuse(RefuseReason::kWrongCode, "refused a player with a wrong join code");
        return;
      }
      // Every Hello is answered: the first Welcome may have been lost.
      link_ = Link::kConnected;
      if (hadPartner_) news_.push_back("A player has joined.");
      hadPartner_ = true;
      Send(Message{.kind = Message::Kind::kWelcome, .hello = {}, .refuse = {}, .state = {}});
      return;
    case Message::Kind::kWelcome:
      if (role_ == Role::kJoiner && link_ == Link::kHandshake) {
        link_ = Link::kConnected;
        lastSentNs_ = -1;  // say where we are at once
      }
      return;
    case Message::Kind::kRefuse:
      if (role_ == Role::kJoiner && link_ == Link::kHandshake) {
        link_ = Link::kRefused;
        notices_.push_back(RefusalText(m.refuse.reason, m.version));
      }
      return;
    case Message::Kind::kBye:
      if (link_ == Link::kConnected) {
        notices_.push_back("the other player has left");
        link_ = Link::kGone;
      }
      return;
    case Message::Kind::kState:
      // A State is only sent once welcomed: it stands for a lost Welcome.
      if (role_ == Role::kJoiner && link_ == Link::kHandshake) link_ = Link::kConnected;
      if (link_ == Link::kConnected) HandleState(m.state, nowNs);
      return;
  }
}

void Session::Refuse(RefuseReason why, std::string notice) {
  for (int i = 0; i < (reliable_ ? 1 : kRefusalCopies); ++i)
    Send(Message{.kind = Message::Kind::kRefuse, .hello = {}, .refuse = {why}, .state = {}});
  transport_->Service();
  link_ = Link::kRefused;
  notices_.push_back(std::move(notice));
}

void Session::SayBye() {
  for (int i = 0; i < kByeCopies; ++i)
    Send(Message{.kind = Message::Kind::kBye, .hello = {}, .refuse = {}, .state = {}});
  transport_->Service();
}

// Given up on: whatever the other side still sends (it was away, and is back)
// gets a Bye, so it learns at once and not by its own silence rule.
void Session::AnswerTheGone() {
  if (link_ != Link::kGone) return;
  transport_->Service();
  std::vector<uint8_t> bytes;
  bool answer = false;
  while (transport_->Receive(bytes)) {
    const std::optional<Message> m = Decode(bytes, nullptr, Heard());
    if (m && m->kind == Message::Kind::kState) answer = true;
  }
  if (answer) {
    Send(Message{.kind = Message::Kind::kBye, .hello = {}, .refuse = {}, .state = {}});
    transport_->Service();
  }
}

// The host's partner has gone, or was refused: a fresh start for the next one,
// with the same join code. What the game set here (a match of its own) stays.
void Session::WaitForAnother() {
  const bool hadPartner = hadPartner_ && link_ == Link::kGone;
  Session fresh(role_, code_, transport_, seeds_);
  fresh.notices_ = std::move(notices_);
  fresh.news_ = std::move(news_);
  fresh.hadPartner_ = hadPartner_;
  fresh.alone_ = alone_;
  fresh.busy_ = busy_;
  fresh.packetsSent = packetsSent;
  fresh.packetsReceived = packetsReceived;
  fresh.packetsRefused = packetsRefused;
  *this = std::move(fresh);
  if (hadPartner)
    news_.push_back("The other player has gone. Waiting for another player; join code: " + code_);
}

void Session::HearBusy(const State& s) {
  // Within one count busy comes before free, never after: an overtaken packet
  // cannot make the other side busy again.
  const int8_t newer = static_cast<int8_t>(s.alone - peerAlone_);
  if (newer > 0) {
    peerAlone_ = s.alone;
    peerBusy_ = s.busy;
  } else if (newer == 0) {
    peerBusy_ = peerBusy_ && s.busy;
  }
  if (!peerBusy_) return;
  startWanted_ = false;
  if (asked_) {
    asked_ = false;
    notices_.push_back(kPeerBusy);
  }
  // It went into a match of its own before it heard of ours: ours ends here.
  if (phase_ == Phase::kMatch) {
    notices_.push_back("the other player started a match against the computer");
    EndMatch(Phase::kEnded);
  }
}

void Session::HandleState(const State& s, int64_t nowNs) {
  HearBusy(s);
  peerMatch_ = s.match;
  peerPhase_ = s.phase;
  peerSeed_ = s.seed;
  peerEnd_ = s.endFrame;
  // The joiner's click count only grows (modulo 256): a datagram overtaken by a
  // later one carries an older count, and must not read as a new click.
  if (role_ == Role::kHost && static_cast<int8_t>(s.requests - peerRequests_) > 0) {
    peerRequests_ = s.requests;
    // A click on a menu that had seen every match of ours asks for the next one;
    // an older one crossed a match already started.
    // One that comes while this side plays alone is turned down.
    if (s.requestSeen == match_ && !busy_ && !peerBusy_) startWanted_ = true;
  }
  if (s.match != match_ || match_ == 0) return;
  if (s.ack) TakeAck(*s.ack, nowNs);
  // A gap told of is filled at once, not at the resend timer, unless what fills
  // it has only just gone.
  if (s.gap && !outgoing_.empty() && nowNs - outgoing_.front().lastSentNs >= kMinResendNs)
    outgoing_.front().wanted = true;
  if (s.check) {
    peerChecks_[s.check->frame] = s.check->hash;
    Trim(peerChecks_);
    Compare();
  }
  if (phase_ == Phase::kMatch) TakeRecords(s);
}

void Session::TakeAck(uint32_t ack, int64_t nowNs) {
  if (ack <= sentBase_) return;
  const uint32_t held = std::min(ack, nextSeq_);
  if (held == sentBase_) return;
  const int64_t sent = outgoing_[held - sentBase_ - 1].firstSentNs;
  if (sent >= 0 && nowNs >= sent) {
    // Smoothed as TCP does it: an eighth of each new sample, a quarter for the spread.
    const int64_t sample = nowNs - sent;
    if (srttNs_ < 0) {
      srttNs_ = sample;
      rttSpreadNs_ = sample / 2;
    } else {
      const int64_t off = sample > srttNs_ ? sample - srttNs_ : srttNs_ - sample;
      rttSpreadNs_ += (off - rttSpreadNs_) / 4;
      srttNs_ += (sample - srttNs_) / 8;
    }
  }
  while (sentBase_ < held) {
    outgoing_.pop_front();
    ++sentBase_;
  }
}

int64_t Session::ResendNs() const {
  if (srttNs_ < 0) return kFirstResendNs;
  return std::clamp(srttNs_ + 4 * rttSpreadNs_, kMinResendNs, kMaxResendNs);
}

// The first of our records that the next packet must carry, among those it can
// carry (frames one after another from the oldest); outgoing_.size() for none.
size_t Session::FirstDue(int64_t nowNs) const {
  if (outgoing_.empty()) return 0;
  // Over a reliable link a record goes once: not before the other side is in
  // this match, as it drops the records of a match it has not started yet.
  if (reliable_ && peerMatch_ != match_) return outgoing_.size();
  const int64_t resend = ResendNs();
  const uint32_t first = outgoing_.front().frame;
  for (size_t i = 0; i < outgoing_.size() && outgoing_[i].frame == first + i; ++i) {
    const Outgoing& o = outgoing_[i];
    if (o.copies == 0) return i;
    if (reliable_) continue;
    if (o.wanted || o.copies < kRecordCopies || nowNs - o.lastSentNs >= resend) return i;
  }
  return outgoing_.size();
}

void Session::TakeRecords(const State& s) {
  const uint32_t n = static_cast<uint32_t>(s.records.size());
  // Only the next records in sequence are taken; a gap is told of in the next
  // packet, and waits for the resend. Records taken make no packet due: the
  // acknowledgement rides the heartbeat, and the sender's copies cover the wait.
  if (n != 0 && s.firstSeq > received_) gapSeen_ = true;
  if (n == 0 || s.firstSeq > received_ || s.firstSeq + n <= received_) return;
  for (uint32_t i = received_ - s.firstSeq; i < n; ++i) {
    if (pending_.size() >= kMaxPending) break;
    const uint32_t frame = s.firstFrame + i;
    // A frame already run was never the other side's to send; it is not used.
    if (frame >= frame_) pending_.emplace(frame, s.records[i]);
    ++received_;
  }
}

void Session::Compare() {
  if (phase_ != Phase::kMatch) return;
  for (const auto& [frame, hash] : peerChecks_) {
    auto own = ownChecks_.find(frame);
    if (own != ownChecks_.end() && own->second != hash) {
      notices_.push_back("out of sync");
      EndMatch(Phase::kOutOfSync);
      return;
    }
  }
}

void Session::Send(const Message& m) {
  transport_->Send(Encode(m, reliable_ ? &sent_ : nullptr));
  ++packetsSent;
}

void Session::SendState(int64_t nowNs) {
  Message m{.kind = Message::Kind::kState, .hello = {}, .refuse = {}, .state = {}};
  State& s = m.state;
  s.match = match_;
  s.phase = phase_;
  s.requests = requests_;
  s.alone = alone_;
  s.busy = busy_;
  s.requestSeen = role_ == Role::kJoiner ? std::max(match_, peerMatch_) : 0;
  if (role_ == Role::kHost && phase_ == Phase::kMatch) s.seed = seed_;
  if (phase_ == Phase::kEnded || phase_ == Phase::kOutOfSync) s.endFrame = endFrame_;
  if (match_ != 0) s.ack = received_;
  s.gap = match_ != 0 && gapSeen_;
  if (match_ != 0 && checkSends_ > 0 && !ownChecks_.empty()) {
    s.check = State::Check{ownChecks_.rbegin()->first, ownChecks_.rbegin()->second};
    --checkSends_;
  }
  // Our records due to go, as far as their frames run on one after another.
  // Once the match has ended here, all that are not acknowledged go in every
  // packet: the other side runs on to our last frame on what it holds when it
  // hears of the end, and stops short on a record lost.
  // Over a reliable link what went once has arrived, or will.
  const size_t due = match_ == 0                            ? outgoing_.size()
                     : phase_ == Phase::kMatch || reliable_ ? FirstDue(nowNs)
                                                            : 0;
  if (due < outgoing_.size()) {
    s.firstSeq = sentBase_ + static_cast<uint32_t>(due);
    s.firstFrame = outgoing_[due].frame;
    for (size_t i = due; i < outgoing_.size(); ++i) {
      Outgoing& o = outgoing_[i];
      if (s.records.size() == kMaxRecordsPerPacket || o.frame != s.firstFrame + s.records.size())
        break;
      s.records.push_back(o.record);
      ++o.copies;
      o.wanted = false;
      if (o.firstSentNs < 0) o.firstSentNs = nowNs;
      o.lastSentNs = nowNs;
    }
  }
  Send(m);
  lastSentNs_ = nowNs;
  dirty_ = gapSeen_ = freshRecord_ = false;
}

bool Session::RequestMatch() {
  if (peerBusy_) {
    notices_.push_back(kPeerBusy);
    return false;
  }
  if (role_ == Role::kHost) {
    startWanted_ = true;
  } else {
    ++requests_;
    asked_ = true;
  }
  dirty_ = true;
  return true;
}

void Session::SetBusy(bool busy) {
  if (busy == busy_) return;
  if (busy) ++alone_;
  busy_ = busy;
  dirty_ = true;
}

bool Session::HeldAhead() const {
  return phase_ == Phase::kMatch && pending_.contains(frame_) && pending_.contains(frame_ + 1);
}

std::optional<uint32_t> Session::TakeMatchStart() {
  if (!Connected() || phase_ == Phase::kMatch) return std::nullopt;
  if (role_ == Role::kHost) {
    if (!startWanted_) return std::nullopt;
    startWanted_ = false;
    StartMatch(static_cast<uint16_t>(match_ == 65535 ? 1 : match_ + 1), seeds_());
    return seed_;
  }
  if (peerMatch_ == match_ || peerMatch_ == 0) return std::nullopt;
  if (peerPhase_ == Phase::kMatch && peerSeed_) {
    asked_ = false;
    StartMatch(peerMatch_, *peerSeed_);
    return seed_;
  }
  // A match of the host's that ended before we could join it is passed over.
  match_ = peerMatch_;
  phase_ = Phase::kEnded;
  endFrame_ = 0;
  return std::nullopt;
}

void Session::StartMatch(uint16_t match, uint32_t seed) {
  match_ = match;
  seed_ = seed;
  phase_ = Phase::kMatch;
  frame_ = endFrame_ = 0;
  outgoing_.clear();
  sentBase_ = nextSeq_ = received_ = 0;
  pending_.clear();
  ownChecks_.clear();
  peerChecks_.clear();
  checkSends_ = 0;
  gapSeen_ = false;
  dirty_ = true;
}

void Session::EndMatch(Phase how) {
  phase_ = how;
  endFrame_ = frame_;
  pending_.clear();
  dirty_ = true;
  lastSentNs_ = -1;  // the other side hears of it at once
}

Session::Step Session::BeginFrame(bool localOnTurn, const InputRecord& local, InputRecord& use) {
  if (phase_ != Phase::kMatch) return Step::kEnded;
  const bool peerLeft =
      peerMatch_ == match_ && (peerPhase_ == Phase::kEnded || peerPhase_ == Phase::kOutOfSync);
  // The other side ended the match after frame *peerEnd_: we run on to there on
  // the records we hold, but not into a frame of ours, which it never ran, nor
  // wait for records it may never send.
  const auto it = pending_.find(frame_);
  if (peerLeft && (frame_ >= peerEnd_.value_or(0) || localOnTurn || it == pending_.end())) {
    if (peerPhase_ == Phase::kOutOfSync) notices_.push_back("out of sync");
    EndMatch(peerPhase_);
    return Step::kEnded;
  }
  if (localOnTurn) {
    // A side that keeps talking but never takes our input is no partner.
    if (outgoing_.size() >= kMaxPending) {
      notices_.push_back("the other player's copy stopped taking our moves");
      EndMatch(Phase::kEnded);
      return Step::kEnded;
    }
    outgoing_.push_back({frame_, local});
    ++nextSeq_;
    dirty_ = freshRecord_ = true;
    use = local;
    return Step::kRun;
  }
  if (it == pending_.end()) return Step::kWait;
  use = it->second;
  pending_.erase(it);
  return Step::kRun;
}

bool Session::EndFrame(bool goesOn, std::optional<uint32_t> hash) {
  if (phase_ != Phase::kMatch) return false;
  ++frame_;
  if (hash) {
    ownChecks_[frame_] = *hash;
    Trim(ownChecks_);
    checkSends_ = reliable_ ? 1 : kCheckCopies;
    Compare();
    if (phase_ != Phase::kMatch) return false;
  }
  if (!goesOn) {
    EndMatch(Phase::kEnded);
    return false;
  }
  return true;
}

void Session::Leave() {
  if (phase_ == Phase::kMatch) EndMatch(Phase::kEnded);
}

}  // namespace platform::net
