#pragma once

#include "util/HelpViewer.h"

#include <QPointer>
#include <QString>

// The help pages and the one help window that shows them, made once by the
// main window and handed to every window where F1 asks for help.
class Help
{
public:
    Help() = default;
    Help(const Help &) = delete;
    Help &operator=(const Help &) = delete;
    ~Help();

    // The page in English (quillbox.html); another language's sits beside it (quillbox.1031.html).
    void setFile(const QString &path) { m_file = path; }
    QString file() const { return m_file; }
    // The language whose page show() prefers, and the help window's caption.
    // text translates what the window says instead of a page it cannot show.
    void setLanguage(const QString &languageId, const QString &title, const TextLookup &text = {});
    void show();
    // The help window while it is open, else null.
    HelpViewer *viewer() const { return m_viewer.data(); }

private:
    QString m_file;
    QString m_language;
    QString m_title;
    TextLookup m_text;
    QPointer<HelpViewer> m_viewer;
};
