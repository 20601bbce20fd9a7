/*
 * Keeps the built-in files in one table and reads them through MemoryStream. RegisterResource
 * stores only a pointer to the bytes, so they must outlive the entry and any stream opened on it;
 * OpenStream strips the scheme, looks the name up and wraps those same bytes.
 */
#include "platform/resources.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {
namespace {
std::vector<Resource>& Table() {
  static std::vector<Resource> table;
  return table;
}
}  // namespace

void RegisterResource(std::string name, const void* data, int32_t length) {
  Table().push_back({std::move(name), static_cast<const unsigned char*>(data), length});
}

const Resource* FindResource(std::string_view name) {
  // Of two entries with one name the first registered wins. The pointer returned lasts only until
  // the table next changes.
  for (const Resource& r : Table())
    if (r.name == name) return &r;
  return nullptr;
}

void ClearResources() { Table().clear(); }

size_t MemoryStream::Read(void* out, size_t count) {
  // pos_ never passes size_ (Seek sees to it), so the subtraction cannot wrap; at the end it gives
  // 0.
  const size_t n = std::min(count, size_ - pos_);
  if (n > 0) std::memcpy(out, data_ + pos_, n);
  pos_ += n;
  return n;
}

bool MemoryStream::Seek(int64_t offset, int whence) {
  int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<int64_t>(pos_);
  else if (whence == SEEK_END) base = static_cast<int64_t>(size_);
  else if (whence != SEEK_SET) return false;
  const int64_t target = base + offset;
  if (target < 0 || target > static_cast<int64_t>(size_)) return false;
  pos_ = static_cast<size_t>(target);
  return true;
}

std::optional<MemoryStream> OpenStream(std::string_view url, std::string_view mode) {
  if (mode != "r" && mode != "rb") return std::nullopt;
  if (url.substr(0, kResourceScheme.size()) != kResourceScheme) return std::nullopt;
  const Resource* r = FindResource(url.substr(kResourceScheme.size()));
  if (r == nullptr || r->length < 0) return std::nullopt;
  return MemoryStream(r->data, static_cast<size_t>(r->length));
}

std::string EmbeddedUrl(std::string_view name) {
  std::string url(kResourceScheme);
  url += name;
  return url;
}

}  // namespace platform
