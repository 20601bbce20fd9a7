/*
 * Named byte blocks are kept in two places: a vector for registered files and a list for late
 * ones, which is searched first. A late entry starts out arriving, then is either filled by
 * delivery or erased by giving up, and both ways call the waiters after the table has been
 * updated. Streams are plain cursors over the stored bytes and copy them only on reading.
 */
#include "platform/files/resources.h"

#include <cstdio>
#include <cstring>
#include <list>
#include <utility>
#include <vector>

namespace platform {
namespace {

// A vector may move its entries as it grows, so a pointer from FindResource to a registered entry
// should not be kept across another registration.
std::vector<Resource>& Table() {
  static std::vector<Resource> table;
  return table;
}

// A file that comes after start-up, with whoever waits for it to settle. A list:
// giving one up must leave the others where they are.
struct LateFile {
  Resource entry;
  std::vector<std::function<void(const Resource*)>> waiting;
};
std::list<LateFile>& LateFiles() {
  static std::list<LateFile> files;
  return files;
}
std::list<LateFile>::iterator FindLate(std::string_view name) {
  auto& files = LateFiles();
  for (auto it = files.begin(); it != files.end(); ++it)
    if (it->entry.name == name) return it;
  return files.end();
}

// Hands the settled name's entry to everyone who waited for it. The list is
// taken first: a waiter may ask the table anything, even to wait again.
void Settle(std::string_view name, std::vector<std::function<void(const Resource*)>> waiting) {
  // The name is looked up again for each waiter, since an earlier one may have changed the table.
  for (auto& then : waiting) then(FindResource(name));
}

}  // namespace

// Only the pointer is stored, so the bytes must outlive the entry. If a name is registered twice,
// the first entry is the one found.
void RegisterResource(std::string name, const void* data, int32_t length) {
  Resource entry;
  entry.name = std::move(name);
  entry.data = static_cast<const unsigned char*>(data);
  entry.length = length;
  Table().push_back(std::move(entry));
}

const Resource* FindResource(std::string_view name) {
  if (const auto late = FindLate(name); late != LateFiles().end()) return &late->entry;
  for (const Resource& r : Table())
    if (r.name == name) return &r;
  return nullptr;
}

void ClearResources() {
  Table().clear();
  LateFiles().clear();
}

void ExpectResource(std::string_view name) {
  if (FindLate(name) != LateFiles().end()) return;
  LateFile file;
  file.entry.name = std::string(name);
  file.entry.arriving = true;
  LateFiles().push_back(std::move(file));
}

void DeliverResource(std::string_view name, std::vector<unsigned char> bytes) {
  auto late = FindLate(name);
  if (late == LateFiles().end()) {
    ExpectResource(name);
    // ExpectResource appends, so the new entry is the last one.
    late = std::prev(LateFiles().end());
  }
  auto owner = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
  Resource& entry = late->entry;
  // The pointer and length are read before owner is moved from, which leaves it null.
  entry.data = owner->data();
  entry.length = static_cast<int32_t>(owner->size());
  entry.owner = std::move(owner);
  entry.arriving = false;
  // The entry is complete and no longer arriving before the waiters run, so one that asks again is
  // answered at once. Nothing touches late afterwards, as a waiter may clear the table.
  Settle(name, std::exchange(late->waiting, {}));
}

void GiveUpResource(std::string_view name) {
  const auto late = FindLate(name);
  // A delivered file cannot be given up; its entry stays.
  if (late == LateFiles().end() || !late->entry.arriving) return;
  auto waiting = std::exchange(late->waiting, {});
  const std::string kept(name);  // the name's storage goes with the entry
  LateFiles().erase(late);
  Settle(kept, std::move(waiting));
}

void WhenResourceSettles(std::string_view name, std::function<void(const Resource*)> then) {
  const auto late = FindLate(name);
  if (late != LateFiles().end() && late->entry.arriving) {
    late->waiting.push_back(std::move(then));
    return;
  }
  then(FindResource(name));
}

size_t MemoryStream::Read(void* out, size_t count) {
  // With 10 bytes and the position at 8, asking for 4 copies 2, and the next call returns 0.
  const size_t n = std::min(count, size_ - pos_);
  if (n > 0) std::memcpy(out, data_ + pos_, n);
  pos_ += n;
  return n;
}

bool MemoryStream::Seek(int64_t offset, int whence) {
  int64_t base = 0;
  if (whence == SEEK_CUR)
    base = static_cast<int64_t>(pos_);
  else if (whence == SEEK_END)
    base = static_cast<int64_t>(size_);
  else if (whence != SEEK_SET)
    return false;
  const int64_t target = base + offset;
  // The position may equal the size, which is the end of the data. A refused seek leaves it
  // unchanged.
  if (target < 0 || target > static_cast<int64_t>(size_)) return false;
  pos_ = static_cast<size_t>(target);
  return true;
}

const Resource* FindUrl(std::string_view url) {
  if (url.substr(0, kResourceScheme.size()) != kResourceScheme) return nullptr;
  return FindResource(url.substr(kResourceScheme.size()));
}

std::optional<MemoryStream> OpenStream(std::string_view url, std::string_view mode) {
  if (mode != "r" && mode != "rb") return std::nullopt;
  const Resource* r = FindUrl(url);
  // A negative length would turn into a huge size in the cast below.
  if (r == nullptr || r->arriving || r->length < 0) return std::nullopt;
  // The stream holds no share of owner, so for a delivered file it is usable only while the table,
  // or someone else, keeps those bytes.
  return MemoryStream(r->data, static_cast<size_t>(r->length));
}

std::string EmbeddedUrl(std::string_view name) {
  std::string url(kResourceScheme);
  url += name;
  return url;
}

}  // namespace platform
