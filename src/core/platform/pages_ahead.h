// Fresh memory faulted in ahead of the code that fills it.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace zaltro {

// Has a thread of its own fault in, for writing, the pages of a block that the caller fills
// front to back, a little ahead of where the caller has got to, without changing what they
// hold: fresh memory taken a page at a time costs a fault each in the caller's loop (a table
// of 300,000 entries is some 6,000 of them); asked for ahead, the faults overlap its work.
// Only pages up to `lead` bytes past what the caller has filled are asked for, so memory
// grows as the block is filled, not by the whole of a room reserved on a guess. Only a hint:
// without the system's call, or a thread, the pages come a fault at a time as before.
class PagesAhead {
 public:
  PagesAhead() = default;
  PagesAhead(const PagesAhead&) = delete;
  PagesAhead& operator=(const PagesAhead&) = delete;
  ~PagesAhead() { Stop(); }

  // The block [begin, begin + bytes), which must stay allocated until Stop.
  void Start(void* begin, std::size_t bytes, std::size_t lead = 128 * 1024);
  // The caller has filled the block's first `filled` bytes. Cheap: the thread is woken a
  // step at a time.
  void Reached(std::size_t filled) {
    if (filled < next_) return;
    next_ = filled + kStep;
    reached_.store(filled, std::memory_order_release);
    reached_.notify_one();
  }
  // Waits for the thread: after this the block may be freed or moved.
  void Stop();

 private:
  static constexpr std::size_t kStep = 64 * 1024;
  void Run(char* begin, std::size_t bytes, std::size_t lead);
  std::thread thread_;
  std::atomic<std::size_t> reached_{0};
  std::size_t next_ = static_cast<std::size_t>(-1);  // no thread: Reached does nothing
};

}  // namespace zaltro
