/*
 * Fills the font database on a thread started by the constructor. Fontconfig initialises at once,
 * then the thread waits on the promise. applicationStarted or finish sets the promise, and m_told
 * keeps it to a single set_value. finish then joins the thread.
 */
#include "platform/gui/FontDatabaseFilling.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

FontDatabaseFilling::FontDatabaseFilling() : m_thread([this] { run(); })
{
}

FontDatabaseFilling::~FontDatabaseFilling()
{
    finish();
}

void FontDatabaseFilling::applicationStarted()
{
    if (m_told)
        return;
    m_told = true;
    m_application.set_value(true);
}

void FontDatabaseFilling::finish()
{
    if (!m_told) {
        m_told = true;
        m_application.set_value(false);
    }
    if (m_thread.joinable())
        m_thread.join();
}

void FontDatabaseFilling::run()
{
    // The larger part by far: reading fontconfig's configuration files and caches.
    FcInit();
    // Blocks until the promise is set; false skips the toolkit's family list.
    if (m_applicationSeen.get())
        static_cast<void>(QFontDatabase::families());
}
