// input::Listener: anything that wants to see the platform's input events
// (SWF layers, the console, the listeners scripts create). The hub hands
// every dispatched event to every listener; nobody consumes an event.
#pragma once

union SDL_Event;

namespace input {

class Listener {
public:
    Listener() = default;
    virtual ~Listener() {
        if (m_gone)
            *m_gone = true;
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    virtual void onEvent(const SDL_Event& event) = 0;

protected:
    // Script code run from onEvent may collect this very listener. Run it
    // while a Watch is alive and test gone() before touching members again.
    // Watches nest when the code polls input itself.
    class Watch {
    public:
        explicit Watch(Listener& listener) : m_listener(listener), m_outer(listener.m_gone) {
            listener.m_gone = &m_gone;
        }
        ~Watch() {
            if (!m_gone)
                m_listener.m_gone = m_outer;
            else if (m_outer)
                *m_outer = true;   // the listener is no more: only tell the outer watch
        }
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        bool gone() const { return m_gone; }

    private:
        Listener& m_listener;
        bool* m_outer;
        bool m_gone = false;
    };

private:
    bool* m_gone = nullptr;
};

}  // namespace input
