#pragma once
// The table of files built into the executable. Files are registered once at
// start-up and found by their exact name (case-sensitive, whole string). The
// image and sound loaders reach the table through names that begin with
// kResourceScheme, e.g. "embed::menu.png"; they read the bytes in place.
//
// A file may also come after start-up (the browser page fetches its long music
// beside the program, so that the first frame does not wait for it). Such a
// file is "still arriving" from the moment it is expected until its bytes are
// delivered or it is given up; while it is expected or delivered it stands in
// for a built-in file of the same name. Only the main thread touches the table.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::string_view kResourceScheme = "embed::";

struct Resource {
  std::string name;
  const unsigned char* data = nullptr;
  int32_t length = 0;
  bool arriving = false;  // expected, and its bytes have not come yet
  // A delivered file's bytes; whoever reads them later (a background decode) holds this.
  std::shared_ptr<const std::vector<unsigned char>> owner;
};

void RegisterResource(std::string name, const void* data, int32_t length);
// The entry with exactly this name, or nullptr.
const Resource* FindResource(std::string_view name);
// Forgets every entry, built in or late, and whoever waited for one (tests use
// it to start from an empty table).
void ClearResources();

// The file will come later: until it is delivered or given up it is arriving.
// Expecting a file that was delivered already changes nothing.
void ExpectResource(std::string_view name);
// The bytes of a file that came later (expected or not); the table keeps them.
void DeliverResource(std::string_view name, std::vector<unsigned char> bytes);
// The file will not come: the name means again whatever the table holds built in.
void GiveUpResource(std::string_view name);
// Calls then(entry, or nullptr for an unknown name) once the named file is not
// arriving: at once when it is not, else from the delivery or the giving up.
void WhenResourceSettles(std::string_view name, std::function<void(const Resource*)> then);

// A read-only stream over bytes that stay where they are.
class MemoryStream {
 public:
  MemoryStream(const unsigned char* data, size_t size) : data_(data), size_(size) {}
  size_t Read(void* out, size_t count);   // returns the bytes copied
  bool Seek(int64_t offset, int whence);  // SEEK_SET, SEEK_CUR, SEEK_END
  size_t Tell() const { return pos_; }
  size_t Size() const { return size_; }
  const unsigned char* Data() const { return data_; }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t pos_ = 0;
};

// The entry "embed::NAME" names (arriving or not), or nullptr: also for a name
// without the scheme.
const Resource* FindUrl(std::string_view url);

// Opens "embed::NAME" for reading. A name without the scheme, a name not in the
// table, a file still arriving, or any mode other than reading ("r" or "rb")
// gets no stream.
std::optional<MemoryStream> OpenStream(std::string_view url, std::string_view mode = "r");

// "embed::" + name, the form the loaders take.
std::string EmbeddedUrl(std::string_view name);

}  // namespace platform
