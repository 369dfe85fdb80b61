// How long a test waits for something bound to happen before it calls it a
// hang. Tests wait for the thing itself (a signal, an event, a window framed,
// a child's end, a condition becoming true); this limit is never their normal
// path and only turns a hang into a failure, so it is generous enough for a
// sanitizer build on two loaded cores. A QTRY_* that runs out keeps trying
// twice as long again to word its message: three limits stay within CTest's
// five minutes for a GUI test.
#pragma once

namespace korvan::testing {

inline constexpr int kHangMs = 60000;

}  // namespace korvan::testing
