#pragma once
// The table of files built into the executable. Files are registered once at
// start-up and found by their exact name (case-sensitive, whole string). The
// image and sound loaders reach the table through names that begin with
// kResourceScheme, e.g. "embed::menu.png"; they read the bytes in place.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kResourceScheme = "embed::";

struct Resource {
  std::string name;
  const unsigned char* data = nullptr;
  int32_t length = 0;
};

void RegisterResource(std::string name, const void* data, int32_t length);
// The entry with exactly this name, or nullptr.
const Resource* FindResource(std::string_view name);
// Forgets every entry (tests use it to start from an empty table).
void ClearResources();

// A read-only stream over bytes that stay where they are.
class MemoryStream {
 public:
  MemoryStream(const unsigned char* data, size_t size) : data_(data), size_(size) {}
  size_t Read(void* out, size_t count);  // returns the bytes copied
  bool Seek(int64_t offset, int whence);  // SEEK_SET, SEEK_CUR, SEEK_END
  size_t Tell() const { return pos_; }
  size_t Size() const { return size_; }
  const unsigned char* Data() const { return data_; }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Opens "embed::NAME" for reading. A name without the scheme, a name not in the
// table, or any mode other than reading ("r" or "rb") gets no stream.
std::optional<MemoryStream> OpenStream(std::string_view url, std::string_view mode = "r");

// "embed::" + name, the form the loaders take.
std::string EmbeddedUrl(std::string_view name);

}  // namespace platform
