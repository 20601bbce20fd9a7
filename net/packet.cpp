#include "net/packet.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace platform::net {
namespace {

enum Kind : uint8_t {
  kHelloKind = 1,
  kWelcomeKind = 2,
  kRefuseKind = 3,
  kStateKind = 4,
  kByeKind = 5
};
// A change opens with this byte alone, never the first of kMark: it only ever
// follows a whole State, whose header said what the packets are and of which version.
constexpr uint8_t kChangeMark = 0xC4;
static_assert(kChangeMark != (kMark & 0xFF));
enum StateFlags : uint8_t {
  kHasSeed = 1,
  kHasEnd = 2,
  kHasAck = 4,
  kHasCheck = 8,
  kHasRecords = 16,
  kAckGap = 32,
  kBusy = 64,
  kAllFlags = 127
};
// A record says only what changed since the one before it (the first since
// InputRecord{}): one byte of these flags, then the fields they name.
enum RecordFlags : uint8_t {
  kMouseDown = 1,
  kViewAtRest = 2,
  kNewX = 4,
  kNewY = 8,
  kHits = 16,
  kNewKeys = 32,
  kRepeated = 64,
  kAllRecordFlags = 127
};
// A change says which of these it carries; everything else is as in the State
// before it. Records whose numbers follow on from the last ones go without them,
// and a lone record without its count.
enum ChangeFlags : uint8_t {
  kAckGrew = 1,
  kGapNow = 2,
  kCheckNow = 4,
  kRecordsNow = 8,
  kSeqJumps = 16,
  kFrameJumps = 32,
  kManyRecords = 64,
  kAllChangeFlags = 127
};

class Writer {
 public:
  void U8(uint8_t v) { out.push_back(v); }
  void U16(uint16_t v) { U8(v & 0xFF), U8(v >> 8); }
  void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
  // Seven bits a byte, low first; small numbers take one byte.
  void Var(uint32_t v) {
    for (; v >= 0x80; v >>= 7) U8(static_cast<uint8_t>(v | 0x80));
    U8(static_cast<uint8_t>(v));
  }
  std::vector<uint8_t> out;
};

// Every read is checked; a short packet leaves `ok` false and reads zeros.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> b) : bytes_(b) {}
  uint8_t U8() {
    if (pos_ >= bytes_.size()) {
      ok = false;
      return 0;
    }
    return bytes_[pos_++];
  }
  uint16_t U16() {
    const uint16_t lo = U8();
    return static_cast<uint16_t>(lo | U8() << 8);
  }
  uint32_t U32() {
    const uint32_t lo = U16();
    return lo | static_cast<uint32_t>(U16()) << 16;
  }
  // A number written by Writer::Var; one that is longer than it need be or
  // beyond 32 bits is refused.
  uint32_t Var() {
    uint32_t v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      const uint8_t b = U8();
      if (shift == 28 && b > 0x0F) ok = false;
      if (shift > 0 && b == 0) ok = false;
      v |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0 || !ok) return ok ? v : 0;
    }
    return 0;  // unreachable: the fifth byte has no high bit
  }
  bool AtEnd() const { return pos_ == bytes_.size(); }
  size_t Left() const { return bytes_.size() - pos_; }
  bool ok = true;

 private:
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

void Header(Writer& w, uint8_t kind) {
  w.U16(kMark);
  w.U8(kProtocolVersion);
  w.U8(kind);
}

// A coordinate goes as the difference of its bits from the one before, zigzagged
// so that a small step either way is a small number: a pointer moving a little
// changes the low bits alone. Exact, whatever the float.
uint32_t BitsStep(float from, float to) {
  const uint32_t d = std::bit_cast<uint32_t>(to) - std::bit_cast<uint32_t>(from);
  return (d << 1) ^ (0u - (d >> 31));
}
float AfterStep(float from, uint32_t step) {
  const uint32_t d = (step >> 1) ^ (0u - (step & 1));
  return std::bit_cast<float>(std::bit_cast<uint32_t>(from) + d);
}

bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Equal to the last bit, so that a copy runs on the very floats the sender ran on.
bool SameRecord(const InputRecord& a, const InputRecord& b) {
  return a == b && SameBits(a.x, b.x) && SameBits(a.y, b.y);
}

void WriteRecord(Writer& w, const InputRecord& before, const InputRecord& r, uint8_t repeats) {
  const bool newX = !SameBits(r.x, before.x), newY = !SameBits(r.y, before.y);
  const bool hits = r.mouseHits != 0 || r.spaceHits != 0;
  const bool newKeys = r.keysDown != before.keysDown;
  w.U8(static_cast<uint8_t>((r.mouseDown ? kMouseDown : 0) | (r.viewAtRest ? kViewAtRest : 0) |
                            (newX ? kNewX : 0) | (newY ? kNewY : 0) | (hits ? kHits : 0) |
                            (newKeys ? kNewKeys : 0) | (repeats > 0 ? kRepeated : 0)));
  if (newX) w.Var(BitsStep(before.x, r.x));
  if (newY) w.Var(BitsStep(before.y, r.y));
  if (hits) {
    w.U8(r.mouseHits);
    w.U8(r.spaceHits);
  }
  if (newKeys) w.U16(r.keysDown);
  if (repeats > 0) w.U8(repeats);
}

// The record after `before`, and how many times more it comes; refuses an
// encoding longer than need be (a step of nothing, no presses, the same keys).
bool ReadRecord(Reader& rd, const InputRecord& before, InputRecord& r, uint8_t& repeats) {
  const uint8_t flags = rd.U8();
  if ((flags & ~kAllRecordFlags) != 0) return false;
  r = before;
  r.mouseDown = (flags & kMouseDown) != 0;
  r.viewAtRest = (flags & kViewAtRest) != 0;
  bool canonical = true;
  if (flags & kNewX) {
    const uint32_t step = rd.Var();
    canonical = canonical && step != 0;
    r.x = AfterStep(before.x, step);
  }
  if (flags & kNewY) {
    const uint32_t step = rd.Var();
    canonical = canonical && step != 0;
    r.y = AfterStep(before.y, step);
  }
  r.mouseHits = r.spaceHits = 0;
  if (flags & kHits) {
    r.mouseHits = rd.U8();
    r.spaceHits = rd.U8();
    canonical = canonical && (r.mouseHits != 0 || r.spaceHits != 0);
  }
  if (flags & kNewKeys) {
    r.keysDown = rd.U16();
    canonical = canonical && r.keysDown != before.keysDown;
  }
  repeats = 0;
  if (flags & kRepeated) {
    repeats = rd.U8();
    canonical = canonical && repeats != 0;
  }
  const auto sane = [](float v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; };
  return rd.ok && canonical && sane(r.x) && sane(r.y) && r.mouseHits <= kMaxHits &&
         r.spaceHits <= kMaxHits && (r.keysDown >> kMatchKeys.size()) == 0;
}

// The records, each after the one before (the first after `before`); equal
// neighbours go as one with a count of repeats, so a player holding still sends one.
void WriteRecords(Writer& w, InputRecord before, const std::vector<InputRecord>& records) {
  for (size_t i = 0; i < records.size();) {
    size_t same = i + 1;
    while (same < records.size() && same - i < 256 && SameRecord(records[same], records[i])) ++same;
    WriteRecord(w, before, records[i], static_cast<uint8_t>(same - i - 1));
    before = records[i];
    i = same;
  }
}

bool ReadRecords(Reader& rd, size_t count, InputRecord before, std::vector<InputRecord>& records) {
  if (count == 0 || count > kMaxRecordsPerPacket) return false;
  while (records.size() < count) {
    InputRecord r;
    uint8_t repeats = 0;
    if (!ReadRecord(rd, before, r, repeats)) return false;
    if (records.size() + 1 + repeats > count) return false;
    records.insert(records.end(), 1 + repeats, r);
    before = r;
  }
  return true;
}

void WriteState(Writer& w, const State& s) {
  w.U16(s.match);
  w.U8(static_cast<uint8_t>(s.phase));
  w.U8(s.requests);
  w.U16(s.requestSeen);
  w.U8(s.alone);
  const uint8_t flags = static_cast<uint8_t>(
      (s.busy ? kBusy : 0) | (s.seed ? kHasSeed : 0) | (s.endFrame ? kHasEnd : 0) |
      (s.ack ? kHasAck : 0) | (s.check ? kHasCheck : 0) | (!s.records.empty() ? kHasRecords : 0) |
      (s.ack && s.gap ? kAckGap : 0));
  w.U8(flags);
  if (s.seed) w.U32(*s.seed);
  if (s.endFrame) w.Var(*s.endFrame);
  if (s.ack) w.Var(*s.ack);
  if (s.check) {
    w.Var(s.check->frame);
    w.U32(s.check->hash);
  }
  if (!s.records.empty()) {
    w.Var(s.firstSeq);
    w.Var(s.firstFrame);
    w.U8(static_cast<uint8_t>(s.records.size()));
    WriteRecords(w, InputRecord{}, s.records);
  }
}

// What every State must be, whole or as a change.
bool Sound(const State& s) {
  if (s.gap && !s.ack) return false;
  // Sequence numbers and frames count up from the first record without wrapping.
  if (s.firstSeq > UINT32_MAX - s.records.size() || s.firstFrame > UINT32_MAX - s.records.size())
    return false;
  // A side in a match of its own is in none of the networked ones.
  if (s.busy && s.phase == Phase::kMatch) return false;
  // No match is number 0: before the first one there is nothing of a match to carry.
  if (s.match == 0 && (s.phase != Phase::kMenu || s.seed || s.ack || s.check || !s.records.empty()))
    return false;
  return s.endFrame.has_value() == (s.phase == Phase::kEnded || s.phase == Phase::kOutOfSync);
}

bool ReadState(Reader& rd, State& s) {
  s.match = rd.U16();
  const uint8_t phase = rd.U8();
  s.requests = rd.U8();
  s.requestSeen = rd.U16();
  s.alone = rd.U8();
  const uint8_t flags = rd.U8();
  if (!rd.ok || phase > static_cast<uint8_t>(Phase::kOutOfSync) || (flags & ~kAllFlags) != 0)
    return false;
  s.phase = static_cast<Phase>(phase);
  if (flags & kHasSeed) s.seed = rd.U32();
  if (flags & kHasEnd) s.endFrame = rd.Var();
  if (flags & kHasAck) s.ack = rd.Var();
  s.gap = (flags & kAckGap) != 0;
  s.busy = (flags & kBusy) != 0;
  if (flags & kHasCheck) {
    const uint32_t frame = rd.Var();
    s.check = State::Check{frame, rd.U32()};
  }
  if (flags & kHasRecords) {
    s.firstSeq = rd.Var();
    s.firstFrame = rd.Var();
    if (!ReadRecords(rd, rd.U8(), InputRecord{}, s.records)) return false;
  }
  return rd.ok && Sound(s);
}

// Whether `s` can go as its change from what `m` holds: the same match, menu or
// match, clicks, seed and end, and an acknowledgement that has not gone back.
bool CanChange(const LinkMemory& m, const State& s) {
  const State& l = m.last;
  return m.known && s.match == l.match && s.phase == l.phase && s.requests == l.requests &&
         s.requestSeen == l.requestSeen && s.alone == l.alone && s.busy == l.busy &&
         s.seed == l.seed && s.endFrame == l.endFrame && s.ack.has_value() == l.ack.has_value() &&
         (!s.ack || *s.ack >= *l.ack);
}

void WriteChange(Writer& w, const LinkMemory& m, const State& s) {
  const uint32_t grew = s.ack ? *s.ack - *m.last.ack : 0;
  const bool records = !s.records.empty();
  const bool seqJumps = records && s.firstSeq != m.nextSeq;
  const bool frameJumps = records && s.firstFrame != m.nextFrame;
  const bool many = s.records.size() > 1;
  w.U8(m.count);
  w.U8(static_cast<uint8_t>((grew != 0 ? kAckGrew : 0) | (s.ack && s.gap ? kGapNow : 0) |
                            (s.check ? kCheckNow : 0) | (records ? kRecordsNow : 0) |
                            (seqJumps ? kSeqJumps : 0) | (frameJumps ? kFrameJumps : 0) |
                            (many ? kManyRecords : 0)));
  if (grew != 0) w.Var(grew);
  if (s.check) {
    w.Var(s.check->frame);
    w.U32(s.check->hash);
  }
  if (seqJumps) w.Var(s.firstSeq);
  if (frameJumps) w.Var(s.firstFrame);
  if (many) w.U8(static_cast<uint8_t>(s.records.size()));
  if (records) WriteRecords(w, m.lastRecord, s.records);
}

// A change (after its count), read against the State `m` holds; refused where
// it says something at more length than need be.
std::optional<State> ReadChange(Reader& rd, const LinkMemory& m) {
  const uint8_t flags = rd.U8();
  if (!rd.ok || (flags & ~kAllChangeFlags) != 0) return std::nullopt;
  if ((flags & (kSeqJumps | kFrameJumps | kManyRecords)) != 0 && (flags & kRecordsNow) == 0)
    return std::nullopt;
  State s = m.last;
  s.gap = (flags & kGapNow) != 0;
  if (flags & kAckGrew) {
    const uint32_t grew = rd.Var();
    if (!s.ack || grew == 0 || grew > UINT32_MAX - *s.ack) return std::nullopt;
    *s.ack += grew;
  }
  if (flags & kCheckNow) {
    const uint32_t frame = rd.Var();
    s.check = State::Check{frame, rd.U32()};
  }
  if (flags & kRecordsNow) {
    s.firstSeq = (flags & kSeqJumps) ? rd.Var() : m.nextSeq;
    s.firstFrame = (flags & kFrameJumps) ? rd.Var() : m.nextFrame;
    if (((flags & kSeqJumps) && s.firstSeq == m.nextSeq) ||
        ((flags & kFrameJumps) && s.firstFrame == m.nextFrame))
      return std::nullopt;
    const size_t n = (flags & kManyRecords) ? rd.U8() : 1;
    if (((flags & kManyRecords) && n < 2) || !ReadRecords(rd, n, m.lastRecord, s.records))
      return std::nullopt;
  }
  if (!rd.ok || !Sound(s)) return std::nullopt;
  return s;
}

// `s` went this way, whole or as a change: the State the next change builds on.
// A whole State starts the count and the records' numbers afresh, so that both
// ends agree from it whatever came before.
void Remember(LinkMemory& m, const State& s, bool whole) {
  if (whole) {
    m.count = 0;
    m.nextSeq = m.nextFrame = 0;
    m.lastRecord = InputRecord{};
  } else {
    ++m.count;
  }
  if (!s.records.empty()) {
    const auto n = static_cast<uint32_t>(s.records.size());
    m.nextSeq = s.firstSeq + n;
    m.nextFrame = s.firstFrame + n;
    m.lastRecord = s.records.back();
  }
  m.known = true;
  State& l = m.last;
  l = State{};
  l.match = s.match;
  l.phase = s.phase;
  l.requests = s.requests;
  l.requestSeen = s.requestSeen;
  l.alone = s.alone;
  l.busy = s.busy;
  l.seed = s.seed;
  l.endFrame = s.endFrame;
  l.ack = s.ack;
}

std::optional<Message> Fail(DecodeError* error, DecodeError why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

std::optional<uint8_t> VersionOf(std::span<const uint8_t> bytes) {
  Reader rd(bytes);
  const uint16_t mark = rd.U16();
  const uint8_t version = rd.U8();
  if (!rd.ok || mark != kMark) return std::nullopt;
  return version;
}

std::vector<uint8_t> Encode(const Message& m, LinkMemory* sent) {
  Writer w;
  switch (m.kind) {
    case Message::Kind::kHello:
      Header(w, kHelloKind);
      for (char c : m.hello.code) w.U8(static_cast<uint8_t>(c));
      break;
    case Message::Kind::kWelcome:
      Header(w, kWelcomeKind);
      break;
    case Message::Kind::kRefuse:
      Header(w, kRefuseKind);
      w.U8(static_cast<uint8_t>(m.refuse.reason));
      break;
    case Message::Kind::kState: {
      const bool change = sent && CanChange(*sent, m.state);
      if (change) {
        w.U8(kChangeMark);
        WriteChange(w, *sent, m.state);
      } else {
        Header(w, kStateKind);
        WriteState(w, m.state);
      }
      if (sent) Remember(*sent, m.state, !change);
      break;
    }
    case Message::Kind::kBye:
      Header(w, kByeKind);
      break;
  }
  return std::move(w.out);
}

namespace {

std::optional<Message> DecodeWith(std::span<const uint8_t> bytes, DecodeError* error,
                                  LinkMemory* heard) {
  if (bytes.size() > kMaxPacketBytes) return Fail(error, DecodeError::kMalformed);
  Reader rd(bytes);
  if (!bytes.empty() && bytes[0] == kChangeMark) {
    rd.U8();
    // It names how many changes came since the whole State it builds on.
    const uint8_t count = rd.U8();
    if (!rd.ok) return Fail(error, DecodeError::kMalformed);
    if (!heard || !heard->known || count != heard->count)
      return Fail(error, DecodeError::kNoEarlierState);
    std::optional<State> s = ReadChange(rd, *heard);
    if (!s || !rd.AtEnd()) return Fail(error, DecodeError::kMalformed);
    Message m{};
    m.kind = Message::Kind::kState;
    m.state = std::move(*s);
    Remember(*heard, m.state, false);
    return m;
  }
  const uint16_t mark = rd.U16();
  const uint8_t version = rd.U8();
  const uint8_t kind = rd.U8();
  if (!rd.ok || mark != kMark) return Fail(error, DecodeError::kForeign);
  Message m{};
  // A refusal reads the same in every version, so a copy of another version
  // learns why it was turned away.
  if (kind == kRefuseKind) {
    const uint8_t reason = rd.U8();
    if (!rd.ok || !rd.AtEnd() || reason < 1 || reason > static_cast<uint8_t>(RefuseReason::kTaken))
      return Fail(error, DecodeError::kMalformed);
    m.kind = Message::Kind::kRefuse;
    m.refuse.reason = static_cast<RefuseReason>(reason);
    m.version = version;
    return m;
  }
  if (version != kProtocolVersion) return Fail(error, DecodeError::kWrongVersion);
  bool good = false;
  switch (kind) {
    case kHelloKind: {
      m.kind = Message::Kind::kHello;
      // The code's length tells its form: a direct host's join code or a room's.
      const size_t length = rd.Left() == kRoomCodeLength ? kRoomCodeLength : kCodeLength;
      for (size_t i = 0; i < length; ++i) m.hello.code.push_back(static_cast<char>(rd.U8()));
      good =
          rd.ok && (length == kCodeLength ? ValidCode(m.hello.code) : ValidRoomCode(m.hello.code));
      break;
    }
    case kWelcomeKind:
      m.kind = Message::Kind::kWelcome;
      good = true;
      break;
    case kByeKind:
      m.kind = Message::Kind::kBye;
      good = true;
      break;
    case kStateKind:
      m.kind = Message::Kind::kState;
      good = ReadState(rd, m.state);
      break;
    default:
      break;  // an unknown kind is dropped like any malformed packet
  }
  if (!good || !rd.ok || !rd.AtEnd()) return Fail(error, DecodeError::kMalformed);
  if (heard && m.kind == Message::Kind::kState) Remember(*heard, m.state, true);
  return m;
}

}  // namespace

std::optional<Message> Decode(std::span<const uint8_t> bytes, DecodeError* error,
                              LinkMemory* heard) {
  if (error) *error = DecodeError::kNone;
  std::optional<Message> m = DecodeWith(bytes, error, heard);
  // What comes after a packet not taken may build on it: nothing more of a
  // change is taken until a whole State comes.
  if (!m && heard) heard->known = false;
  return m;
}

}  // namespace platform::net
