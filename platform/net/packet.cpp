/*
 * Turns messages into bytes and back. Encode writes a four-byte header (mark, version, kind)
 * through Writer and then the body of that kind; Decode takes the same fields in the same order
 * through Reader, so a change on one side needs its twin on the other. Reader does not stop at a
 * short packet: it notes it in ok, which is tested before a message gets out. What Decode returns
 * has passed range checks and fills its packet exactly.
 */
#include "platform/net/packet.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace platform::net {
namespace {

// Sent as the header's last byte. kRefuseKind above all must keep its number, since Decode acts on
// it before comparing versions.
enum Kind : uint8_t { kHelloKind = 1, kWelcomeKind = 2, kRefuseKind = 3, kStateKind = 4 };
// One bit for each optional part of a state: one with a seed and records carries 1 + 16 = 17.
enum StateFlags : uint8_t {
  kHasSeed = 1, kHasEnd = 2, kHasAck = 4, kHasCheck = 8, kHasRecords = 16, kAllFlags = 31
};
enum RecordFlags : uint8_t { kMouseDown = 1, kViewAtRest = 2, kAllRecordFlags = 3 };
constexpr size_t kHeaderBytes = 4;

// Bounds a sane pointer never leaves: the canvas is 400 units across, and a
// pointer far outside a huge window is still within a few thousand.
constexpr float kMaxCoordinate = 100000.0f;
constexpr uint8_t kMaxHits = 15;  // presses within one frame; more is not a person

// Appends numbers low byte first, whatever the machine's own order: U16(0x1234) adds 0x34, then
// 0x12.
class Writer {
 public:
  void U8(uint8_t v) { out.push_back(v); }
  void U16(uint16_t v) { U8(v & 0xFF), U8(v >> 8); }
  void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
  void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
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
    // The low byte is read in a statement of its own because C++ does not fix which operand of |
    // is evaluated first.
    const uint16_t lo = U8();
    return static_cast<uint16_t>(lo | U8() << 8);
  }
  uint32_t U32() {
    const uint32_t lo = U16();
    return lo | static_cast<uint32_t>(U16()) << 16;
  }
  float F32() { return std::bit_cast<float>(U32()); }
  bool AtEnd() const { return pos_ == bytes_.size(); }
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

void WriteRecord(Writer& w, const InputRecord& r) {
  w.F32(r.x);
  w.F32(r.y);
  w.U8(r.mouseHits);
  w.U8(r.spaceHits);
  w.U8(static_cast<uint8_t>((r.mouseDown ? kMouseDown : 0) | (r.viewAtRest ? kViewAtRest : 0)));
  w.U16(r.keysDown);
}

// Takes the fields in WriteRecord's order and checks them together at the end. Key bits past the
// last entry of kMatchKeys and flag bits without a meaning are refused, not masked off.
bool ReadRecord(Reader& rd, InputRecord& r) {
  r.x = rd.F32();
  r.y = rd.F32();
  r.mouseHits = rd.U8();
  r.spaceHits = rd.U8();
  const uint8_t flags = rd.U8();
  r.keysDown = rd.U16();
  r.mouseDown = (flags & kMouseDown) != 0;
  r.viewAtRest = (flags & kViewAtRest) != 0;
  const auto sane = [](float v) { return std::isfinite(v) && std::fabs(v) <= kMaxCoordinate; };
  return rd.ok && sane(r.x) && sane(r.y) && r.mouseHits <= kMaxHits && r.spaceHits <= kMaxHits &&
         (flags & ~kAllRecordFlags) == 0 && (r.keysDown >> kMatchKeys.size()) == 0;
}

// Records go as runs of equal ones: a player holding still sends one.
void WriteRecords(Writer& w, const std::vector<InputRecord>& records) {
  std::vector<std::pair<uint8_t, const InputRecord*>> runs;
  for (const InputRecord& r : records) {
    // A run's length is one byte, so 300 equal records go as runs of 255 and 45.
    if (!runs.empty() && *runs.back().second == r && runs.back().first < 255)
      ++runs.back().first;
    else
      runs.push_back({1, &r});
  }
  w.U8(static_cast<uint8_t>(runs.size()));
  for (const auto& [count, record] : runs) {
    w.U8(count);
    WriteRecord(w, *record);
  }
}

bool ReadRecords(Reader& rd, std::vector<InputRecord>& records) {
  const uint8_t runs = rd.U8();
  // The records flag promised at least one run; a packet that ended early also reads 0 here.
  if (runs == 0) return false;
  for (uint8_t i = 0; i < runs; ++i) {
    const uint8_t count = rd.U8();
    InputRecord r;
    if (count == 0 || !ReadRecord(rd, r)) return false;
    // Tested before the insert: a run is 14 bytes in the packet but can stand for 255 records, so
    // the packet's size alone does not keep the list short.
    if (records.size() + count > kMaxRecordsPerPacket) return false;
    records.insert(records.end(), count, r);
  }
  return true;
}

void WriteState(Writer& w, const State& s) {
  w.U16(s.match);
  w.U8(static_cast<uint8_t>(s.phase));
  w.U8(s.requests);
  w.U16(s.requestSeen);
  const uint8_t flags = static_cast<uint8_t>(
      (s.seed ? kHasSeed : 0) | (s.endFrame ? kHasEnd : 0) | (s.ack ? kHasAck : 0) |
      (s.check ? kHasCheck : 0) | (!s.records.empty() ? kHasRecords : 0));
  w.U8(flags);
  if (s.seed) w.U32(*s.seed);
  if (s.endFrame) w.U32(*s.endFrame);
  if (s.ack) w.U32(*s.ack);
  if (s.check) {
    w.U32(s.check->frame);
    w.U32(s.check->hash);
  }
  if (!s.records.empty()) {
    w.U32(s.firstSeq);
    w.U32(s.firstFrame);
    WriteRecords(w, s.records);
  }
}

bool ReadState(Reader& rd, State& s) {
  s.match = rd.U16();
  const uint8_t phase = rd.U8();
  s.requests = rd.U8();
  s.requestSeen = rd.U16();
  const uint8_t flags = rd.U8();
  // The seven fixed bytes must be there, the phase in range and the flags known before the phase
  // is cast or an optional part is read.
  if (!rd.ok || phase > static_cast<uint8_t>(Phase::kOutOfSync) || (flags & ~kAllFlags) != 0)
    return false;
  s.phase = static_cast<Phase>(phase);
  if (flags & kHasSeed) s.seed = rd.U32();
  if (flags & kHasEnd) s.endFrame = rd.U32();
  if (flags & kHasAck) s.ack = rd.U32();
  if (flags & kHasCheck) {
    const uint32_t frame = rd.U32();
    s.check = State::Check{frame, rd.U32()};
  }
  if (flags & kHasRecords) {
    s.firstSeq = rd.U32();
    s.firstFrame = rd.U32();
    if (!ReadRecords(rd, s.records)) return false;
    // Sequence numbers and frames count up from the first record without wrapping.
    if (s.firstSeq > UINT32_MAX - s.records.size() || s.firstFrame > UINT32_MAX - s.records.size())
      return false;
  }
  // No match is number 0: before the first one there is nothing of a match to carry.
  if (s.match == 0 && (s.phase != Phase::kMenu || s.seed || s.ack || s.check || !s.records.empty()))
    return false;
  // An end frame belongs to these two phases and no other; missing there or present elsewhere, it
  // is refused.
  if (s.endFrame.has_value() != (s.phase == Phase::kEnded || s.phase == Phase::kOutOfSync))
    return false;
  // Reader fills a part cut short with zeros, so only ok tells a missing seed from a seed of 0.
  return rd.ok;
}

std::optional<Message> Fail(DecodeError* error, DecodeError why) {
  if (error) *error = why;
  return std::nullopt;
}

}  // namespace

bool ValidCode(std::string_view code) {
  if (code.size() != kCodeLength) return false;
  for (char c : code)
    if (kCodeAlphabet.find(c) == std::string_view::npos) return false;
  return true;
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
  }
  // out is a member, not a local, so without std::move the return would copy it.
  return std::move(w.out);
}

// Checks run in the order size, mark, refusal, version, body. error, when given, is kNone on
// success and otherwise tells why the packet was turned down.
std::optional<Message> Decode(std::span<const uint8_t> bytes, DecodeError* error) {
  if (error) *error = DecodeError::kNone;
  if (bytes.size() > kMaxPacketBytes) return Fail(error, DecodeError::kMalformed);
  Reader rd(bytes);
  const uint16_t mark = rd.U16();
  const uint8_t version = rd.U8();
  const uint8_t kind = rd.U8();
  // Fewer than four bytes counts as foreign too, not as malformed.
  if (!rd.ok || mark != kMark) return Fail(error, DecodeError::kForeign);
  Message m{};
  // A refusal reads the same in every version, so a copy of another version
  // learns why it was turned away.
  if (kind == kRefuseKind) {
    const uint8_t reason = rd.U8();
    if (!rd.ok || !rd.AtEnd() || reason < 1 || reason > 3) return Fail(error, DecodeError::kMalformed);
    m.kind = Message::Kind::kRefuse;
    m.refuse.reason = static_cast<RefuseReason>(reason);
    return m;
  }
  if (version != kProtocolVersion) return Fail(error, DecodeError::kWrongVersion);
  bool good = false;
  switch (kind) {
    case kHelloKind: {
      m.kind = Message::Kind::kHello;
      for (size_t i = 0; i < kCodeLength; ++i) m.hello.code.push_back(static_cast<char>(rd.U8()));
      good = rd.ok && ValidCode(m.hello.code);
      break;
    }
    case kWelcomeKind:
      m.kind = Message::Kind::kWelcome;
      good = true;
      break;
    case kStateKind:
      m.kind = Message::Kind::kState;
      good = ReadState(rd, m.state);
      break;
    default:
      break;  // an unknown kind is dropped like any malformed packet
  }
  // Leftover bytes are refused as well: a welcome is the header alone, four bytes.
  if (!good || !rd.ok || !rd.AtEnd()) return Fail(error, DecodeError::kMalformed);
  return m;
}

}  // namespace platform::net
