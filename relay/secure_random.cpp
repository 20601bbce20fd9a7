/*
 * Fills the whole span, asking getrandom again for whatever part is still missing.
 */
#include "relay/secure_random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace relay {

void SecureRandom::Fill(std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = getrandom(out.data() + done, out.size() - done, 0);
    // A signal came before any byte did: ask again, `done` unchanged.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      std::fputs("antipodes-relay: the kernel gives no random bytes\n", stderr);
      std::abort();
    }
    // A call may give less than asked: after 10 of 16, the next asks for 6.
    done += static_cast<size_t>(got);
  }
}

}  // namespace relay
