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

// The count, then the records, each after the one before; equal neighbours go
// as one with a count of repeats, so a player holding still sends one.
void WriteRecords(Writer& w, const std::vector<InputRecord>& records) {
  w.U8(static_cast<uint8_t>(records.size()));
  InputRecord before;
  for (size_t i = 0; i < records.size();) {
    size_t same = i + 1;
    while (same < records.size() && same - i < 256 && SameRecord(records[same], records[i])) ++same;
    WriteRecord(w, before, records[i], static_cast<uint8_t>(same - i - 1));
    before = records[i];
    i = same;
  }
}

bool ReadRecords(Reader& rd, std::vector<InputRecord>& records) {
  const uint8_t count = rd.U8();
  if (count == 0 || count > kMaxRecordsPerPacket) return false;
  InputRecord before;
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
    WriteRecords(w, s.records);
  }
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
  if (s.gap && !s.ack) return false;
  if (flags & kHasCheck) {
    const uint32_t frame = rd.Var();
    s.check = State::Check{frame, rd.U32()};
  }
  if (flags & kHasRecords) {
    s.firstSeq = rd.Var();
    s.firstFrame = rd.Var();
    if (!ReadRecords(rd, s.records)) return false;
    // Sequence numbers and frames count up from the first record without wrapping.
    if (s.firstSeq > UINT32_MAX - s.records.size() || s.firstFrame > UINT32_MAX - s.records.size())
      return false;
  }
  // A side in a match of its own is in none of the networked ones.
  if (s.busy && s.phase == Phase::kMatch) return false;
  // No match is number 0: before the first one there is nothing of a match to carry.
  if (s.match == 0 && (s.phase != Phase::kMenu || s.seed || s.ack || s.check || !s.records.empty()))
    return false;
  if (s.endFrame.has_value() != (s.phase == Phase::kEnded || s.phase == Phase::kOutOfSync))
    return false;
  return rd.ok;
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

std::vector<uint8_t> Encode(const Message& m) {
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
    case Message::Kind::kState:
      Header(w, kStateKind);
      WriteState(w, m.state);
      break;
    case Message::Kind::kBye:
      Header(w, kByeKind);
      break;
  }
  return std::move(w.out);
}

std::optional<Message> Decode(std::span<const uint8_t> bytes, DecodeError* error) {
  if (error) *error = DecodeError::kNone;
  if (bytes.size() > kMaxPacketBytes) return Fail(error, DecodeError::kMalformed);
  Reader rd(bytes);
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
  return m;
}

}  // namespace platform::net
