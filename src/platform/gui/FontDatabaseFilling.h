#pragma once

#include <future>
#include <thread>

// The font database filled on a thread of its own, so that the first paint
// finds it ready instead of filling it itself: fontconfig's configuration and
// caches are loaded from the very start of the process, beside the toolkit's
// own start, and once the application exists (applicationStarted) the
// toolkit's font list is filled too, under the toolkit's lock, which a paint
// needing fonts meanwhile waits on. Fontconfig and the toolkit's font database
// are both safe to use from any thread; a paint that comes first fills the
// database itself, as without this.
//
// finish() (or going) waits for the thread: it must happen while the
// application still exists, before the toolkit takes its font database down.
// A start that ends before the application exists skips the toolkit's part.
class FontDatabaseFilling
{
public:
    FontDatabaseFilling();
    ~FontDatabaseFilling();
    FontDatabaseFilling(const FontDatabaseFilling &) = delete;
    FontDatabaseFilling &operator=(const FontDatabaseFilling &) = delete;

    // The application exists: the toolkit's font list may be filled.
    void applicationStarted();
    // Waits until the thread is done (at once when it is).
    void finish();

private:
    void run();

    // True once the application exists, false when it will not.
    std::promise<bool> m_application;
    std::future<bool> m_applicationSeen = m_application.get_future();
    bool m_told = false;
    std::thread m_thread;  // last: started once everything it uses is there
};
