#pragma once

#include <functional>

// Runs the event loop until `done` holds (true) or `timeoutMs` has passed (false). Unlike
// QTest::qWaitFor it delivers no deferred deletion of its own: objects go when the application's
// loop would let them go.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// For fixtures whose tests wait through them (f->waitUntil(...)).
struct EventLoopWaits
{
    static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return ::waitUntil(done, timeoutMs);
    }
};
