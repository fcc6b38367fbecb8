#pragma once
// Temporary files removed when the program is stopped by a signal (Ctrl-C,
// SIGTERM, a closed terminal), so that an output written under a hidden name
// and renamed into place at the end leaves nothing behind.
//
// The handler must be async-signal-safe: it only reads paths stored in
// advance in fixed slots, calls unlink on each, restores the default action
// and raises the signal again, so the program still ends as that signal
// ends it (the shell sees "killed by SIGINT", not an exit status). A signal
// the program ignores (nohup's SIGHUP) stays ignored.

#include <string>

// Registers path for removal on SIGINT, SIGTERM and SIGHUP; returns its slot,
// or -1 when every slot is taken or the path is too long (it is then only
// removed the ordinary way). Installs the handlers on first use.
int KeepForRemovalOnSignal(const std::string& path) noexcept;

// Ends the registration of the slot (-1 does nothing): the file was renamed
// into place or removed.
void ForgetForRemovalOnSignal(int slot) noexcept;
