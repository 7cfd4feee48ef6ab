/*
 * Remembers the help page, its language and the caption, and opens or reuses a single help viewer
 * to show the page.
 */
#include "util/Help.h"

#include <QFileInfo>

Help::~Help()
{
    // The viewer deletes itself on close and the QPointer then reads null, so only an open window
    // is deleted here.
    delete m_viewer.data();
}

void Help::setLanguage(const QString &languageId, const QString &title, const TextLookup &text)
{
    m_language = languageId;
    m_title = title;
    m_text = text;
}

void Help::show()
{
    // The page of the active language when there is one: quillbox.html gives quillbox.1031.html.
    QString path = m_file;
    if (!m_language.isEmpty() && path.endsWith(QLatin1String(".html"))) {
        // Five characters drop ".html": "help.html" with language 1031 gives "help.1031.html"; an
        // unreadable translation leaves the English page.
        const QString translated = path.left(path.size() - 5) + QLatin1Char('.') + m_language + QStringLiteral(".html");
        if (QFileInfo(translated).isReadable())
            path = translated;
    }
    const bool fresh = !m_viewer;
    if (fresh)
        m_viewer = new HelpViewer;
    m_viewer->showFile(path, m_title, fresh, m_text);
}
