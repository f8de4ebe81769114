/*
 * Fills buffers with random bytes from the kernel and derives evenly spread bounded integers from
 * them. SecureRandomBelow draws through SecureRandomBytes, which loops until the buffer is full
 * and turns to the device only when getrandom does not exist.
 */
#include "qel/platform/sys/securerandom.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "qel/platform/rtl/exceptions.h"

namespace qel {

namespace {

// Kernels without getrandom still have the device.
bool ReadUrandom(unsigned char* P, size_t Count) {
  const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  while (Count > 0) {
    const ssize_t n = ::read(fd, P, Count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    P += n;
    Count -= static_cast<size_t>(n);
  }
  ::close(fd);
  return true;
}

}  // namespace

void SecureRandomBytes(void* Buffer, size_t Count) {
  auto* p = static_cast<unsigned char*>(Buffer);
  while (Count > 0) {
    const ssize_t n = ::getrandom(p, Count, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The device supplies just the bytes still missing, as p and Count have already moved on.
      if (errno == ENOSYS && ReadUrandom(p, Count)) return;
      throw Exception(std::string("Secure random source: ") + std::strerror(errno));
    }
    p += n;
    Count -= static_cast<size_t>(n);
  }
}

uint32_t SecureRandomBelow(uint32_t Bound) {
  if (Bound == 0) return 0;
  // Values below the threshold would make the low residues more likely: draw again.
  const uint32_t threshold = (0u - Bound) % Bound;
  for (;;) {
    uint32_t x = 0;
    SecureRandomBytes(&x, sizeof x);
    if (x >= threshold) return x % Bound;
  }
}

}  // namespace qel
