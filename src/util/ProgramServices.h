#pragma once

#include "platform/gui/Printer.h"
#include "util/Clock.h"
#include "util/Help.h"
#include "util/MessageId.h"
#include "util/Messages.h"
#include "util/Settings.h"

#include <QLocale>
#include <QString>

#include <functional>

// The program's services, made once by the main window and handed down to
// whatever needs them: the texts of the active language, messages and
// questions, the clock, help, the printer settings of the run and the user's
// settings. Tests make their own.
class ProgramServices
{
public:
    using Texts = std::function<QString(MessageId id)>;
    using Locale = std::function<QLocale()>;

    explicit ProgramServices(Messages messages = Messages()) : m_messages(std::move(messages)) {}
    ProgramServices(const ProgramServices &) = delete;
    ProgramServices &operator=(const ProgramServices &) = delete;

    // The text ID in the active language; the English one until a language is given.
    QString text(MessageId id) const { return m_texts ? m_texts(id) : englishText(id); }
    // Dates and numbers as the active language writes them.
    QLocale locale() const { return m_locale ? m_locale() : QLocale(); }
    void setLanguage(Texts texts, Locale locale)
    {
        m_texts = std::move(texts);
        m_locale = std::move(locale);
    }

    Messages &messages() { return m_messages; }
    const Messages &messages() const { return m_messages; }
    Clock &clock() { return m_clock; }
    const Clock &clock() const { return m_clock; }
    Help &help() { return m_help; }
    PrinterSettings &printerSettings() { return m_printerSettings; }
    const SettingsFile &settings() const { return m_settings; }
    void setSettings(SettingsFile settings) { m_settings = std::move(settings); }

    // Set once the program is ending (a termination): nobody is left to ask.
    bool ending() const { return m_ending; }
    void setEnding() { m_ending = true; }

private:
    Messages m_messages;
    Clock m_clock;
    Help m_help;
    PrinterSettings m_printerSettings;  // what Printer Setup chose, for every note window of the run
    SettingsFile m_settings;
    Texts m_texts;
    Locale m_locale;
    bool m_ending = false;
};
