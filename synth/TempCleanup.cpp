#include "TempCleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

constexpr int kSlots = 8;                  // outputs open at once: a recording, its digits, a symbol log
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A slot's path is written while the slot is free and published by setting
// Used (release); the handler reads only slots it sees used (acquire).
struct TSlot {
  std::atomic<bool> Used{false};
  char Path[PATH_MAX] = {};
};
TSlot Slots[kSlots];
std::mutex Claim;  // registration from several threads; never taken by the handler
bool Installed = false;

void RemoveAndRaise(int sig) {
  for (TSlot& slot : Slots)
    if (slot.Used.load(std::memory_order_acquire)) ::unlink(slot.Path);
  // SA_RESETHAND has put back the default action; the signal is blocked
  // until the handler returns, and then ends the program.
  ::raise(sig);
}

void Install() {
  for (const int sig : kSignals) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveAndRaise;
    sigemptyset(&action.sa_mask);
    for (const int other : kSignals) sigaddset(&action.sa_mask, other);  // one cleanup at a time
    action.sa_flags = SA_RESETHAND;
    ::sigaction(sig, &action, nullptr);
  }
}

}  // namespace

int KeepForRemovalOnSignal(const std::string& path) noexcept {
  if (path.size() >= PATH_MAX) return -1;
  const std::lock_guard<std::mutex> lock(Claim);
  if (!Installed) {
    Install();
    Installed = true;
  }
  for (int i = 0; i < kSlots; ++i) {
    TSlot& slot = Slots[i];
    if (slot.Used.load(std::memory_order_relaxed)) continue;
    std::memcpy(slot.Path, path.c_str(), path.size() + 1);
    slot.Used.store(true, std::memory_order_release);
    return i;
  }
  return -1;
}

void ForgetForRemovalOnSignal(int slot) noexcept {
  if (slot < 0 || slot >= kSlots) return;
  const std::lock_guard<std::mutex> lock(Claim);
  Slots[slot].Used.store(false, std::memory_order_release);
}
