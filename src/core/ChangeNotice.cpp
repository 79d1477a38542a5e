/*
 * Keeps one process-wide list of handlers and calls them in turn when a table changes.
 */
#include "core/ChangeNotice.h"
#include <utility>
#include <vector>

namespace qir {

namespace {
struct Subscriber {
    ChangeNotice::Id id;
    ChangeNotice::Handler handler;
};
// A function-local static is built on first use, so subscribing works even during static
// initialisation.
std::vector<Subscriber>& subscribers() {
    static std::vector<Subscriber> s;
    return s;
}
int& lastId() {
    static int id = 0;
    return id;
}
} // namespace

// Ids start at 1, so 0 can mean that an empty handler was refused.
ChangeNotice::Id ChangeNotice::subscribe(Handler h) {
    if (!h) return 0;
    subscribers().push_back({++lastId(), std::move(h)});
    return lastId();
}

void ChangeNotice::unsubscribe(Id id) {
    auto& s = subscribers();
    for (auto it = s.begin(); it != s.end(); ++it)
        if (it->id == id) {
            s.erase(it);
            return;
        }
}

void ChangeNotice::publish(const TableChange& change) {
    // a copy: a handler may subscribe or unsubscribe while it runs
    const std::vector<Subscriber> now = subscribers();
    // Subscribing or unsubscribing inside a handler takes effect from the next publish.
    for (const Subscriber& sub : now) sub.handler(change);
}

int ChangeNotice::subscriberCount() { return int(subscribers().size()); }

} // namespace qir
