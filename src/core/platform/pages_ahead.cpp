/*
 * A helper thread asks the kernel to populate a block's pages for writing while the owner fills
 * it. The owner publishes its progress in reached_, where the thread sleeps between requests, and
 * kStopped there tells it to quit. next_ is not atomic and the thread never touches it, so Start,
 * Reached and Stop must not overlap.
 */
#include "platform/pages_ahead.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include <sys/mman.h>
#include <unistd.h>

namespace zaltro {

namespace {
constexpr std::size_t kStopped = static_cast<std::size_t>(-1);
}

void PagesAhead::Start(void* begin, std::size_t bytes, std::size_t lead) {
  Stop();
#ifdef MADV_POPULATE_WRITE
  if (bytes < 2 * lead) return;  // too small to be worth a thread
  // An earlier Stop left kStopped here, which would make the new thread return at once.
  reached_.store(0, std::memory_order_relaxed);
  next_ = kStep;
  try {
    thread_ = std::thread(&PagesAhead::Run, this, static_cast<char*>(begin), bytes, lead);
  } catch (const std::system_error&) {
    next_ = kStopped;
  }
#else
  (void)begin;
  (void)bytes;
  (void)lead;
#endif
}

void PagesAhead::Run(char* begin, std::size_t bytes, std::size_t lead) {
#ifdef MADV_POPULATE_WRITE
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  // Rounded down: a partly covered last page is left to fault normally.
  const std::uintptr_t end = (start + bytes) / page * page;
  // The page the caller starts in is its own: no two faults of one page at once.
  std::uintptr_t done = (start + page - 1) / page * page + page;
  for (;;) {
    const std::size_t reached = reached_.load(std::memory_order_acquire);
    if (reached == kStopped) return;
    const std::uintptr_t want = std::min(end, (start + reached + lead) / page * page);
    if (done < want) {
      if (::madvise(reinterpret_cast<void*>(done), want - done, MADV_POPULATE_WRITE) != 0) return;
      done = want;
      if (done >= end) return;
      continue;
    }
    // Returns at once if reached_ changed since the load, so no progress is missed.
    reached_.wait(reached, std::memory_order_acquire);
  }
#else
  (void)begin;
  (void)bytes;
  (void)lead;
#endif
}

void PagesAhead::Stop() {
  if (!thread_.joinable()) return;
  next_ = kStopped;
  reached_.store(kStopped, std::memory_order_release);
  reached_.notify_one();
  thread_.join();
}

}  // namespace zaltro
