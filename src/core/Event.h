#pragma once
// An event with several subscribers, called in order of subscription.
//
//   ds.beforePost += [](Dataset& d) { ... };          // or subscribe(), which
//   auto id = ds.afterScroll.subscribe(handler);      // returns an id for
//   ds.afterScroll.unsubscribe(id);                   // unsubscribe()
//
// Handlers cannot be replaced by assignment, so a window family's own
// handlers always run; a handler added later runs after them. A handler that
// throws abandons the action: the handlers after it do not run and the error
// reaches the caller.
#include <functional>
#include <utility>
#include <vector>

namespace qir {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = int;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    // No replacing: `event = handler` does not compile; write `event += handler`.
    template <class F>
    Event& operator=(F&&) = delete;

    Id subscribe(Handler h) {
        if (!h) return 0;
        m_handlers.push_back({++m_lastId, std::move(h)});
        return m_lastId;
    }
    Event& operator+=(Handler h) {
        subscribe(std::move(h));
        return *this;
    }
    void unsubscribe(Id id) {
        for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it)
            if (it->first == id) {
                m_handlers.erase(it);
                return;
            }
    }
    int subscriberCount() const { return int(m_handlers.size()); }
    explicit operator bool() const { return !m_handlers.empty(); }

    // Calls every handler in order of subscription. Handlers added while it
    // runs are called from the next time on.
    void operator()(Args... args) const {
        const auto handlers = m_handlers; // a handler may subscribe or unsubscribe
        for (const auto& h : handlers) h.second(args...);
    }

private:
    std::vector<std::pair<Id, Handler>> m_handlers;
    Id m_lastId = 0;
};

} // namespace qir
