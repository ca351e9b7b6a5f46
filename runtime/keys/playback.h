// Types a queue of keys into whatever window has the keyboard focus.
#pragma once

#include <windows.h>

#include "runtime/keys/key_string.h"

namespace talmic {

enum class PlaybackResult {
  Played,
  Cancelled,  // The user or the system broke it off.
  Blocked,    // The system does not let this process send input.
};

// Returns after the last key, dispatching this thread's messages meanwhile. The keys go through a
// journal playback hook, which keeps the user's own input from mixing in, or through SendInput
// where the system refuses such a hook or never calls it. `hookIsSilent` remembers the latter, to
// spare the caller's later playbacks the wait.
PlaybackResult PlayKeys(const KeyQueue& queue, bool& hookIsSilent);

}  // namespace talmic

// The journal playback hook. It is exported, under a name that records these types.
LRESULT CALLBACK JrnlPlayBackHook(int code, WPARAM wParam, LPARAM lParam);
