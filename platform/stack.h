// How much of the thread's stack is left. An overflow cannot be caught, so whatever recurses as
// deep as its input asks looks here first.
#pragma once

namespace talmic {

// True while enough is left for one more round and for reporting an error to the host.
bool HasStackRoom();

}  // namespace talmic
