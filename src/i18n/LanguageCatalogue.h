#pragma once

#include "platform/core/ProfileFile.h"
#include "util/MessageId.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

// The language catalogue: languages, numbered resource strings and window
// texts from the options file. Windows hand themselves to importEntries;
// their controls are found by object name, members of control arrays by
// their "index" property, and menu items are the window's named actions.
class LanguageCatalogue
{
public:
    // Loads from the options file: the program folder's, unless one is named.
    // userSettingsFile keeps the chosen language when the data source cannot be
    // written (an installed program folder); it is asked first when it holds one.
    explicit LanguageCatalogue(const QString &defaultDataSource = QString(),
                              const QString &userSettingsFile = QString());
    // The same from an options file already read: it is not read again.
    explicit LanguageCatalogue(const ProfileFile::Snapshot &dataSource, const QString &userSettingsFile = QString());
    ~LanguageCatalogue();
    LanguageCatalogue(const LanguageCatalogue &) = delete;
    LanguageCatalogue &operator=(const LanguageCatalogue &) = delete;

    QString dataSource() const { return m_dataSource; }
    // Later lookups and reloads use this file, read once now.
    void setDataSource(const QString &filename);

    QString activeLanguageId() const { return m_activeLanguageId; }
    // An unlisted ID is ignored; a change reloads the resources and every window's texts.
    void setActiveLanguageId(const QString &id);

    bool saveLanguageSelection() const { return m_saveLanguageSelection; }
    void setSaveLanguageSelection(bool value) { m_saveLanguageSelection = value; }
    // Writes Active of [Languages] when SaveLanguageSelection is on and it changed.
    void saveActiveLanguage();
    bool storeFormStrings() const { return m_storeFormStrings; }
    void setStoreFormStrings(bool value) { m_storeFormStrings = value; }

    void refreshForms();
    void importEntries(QWidget *window);
    // A collection of controls under the given container name.
    void importEntries(const QString &containerName, const QList<QObject *> &controls);

    QString getDefaultLcid() const;
    // English name of the language; 0 means the user's, and the argument receives its ID.
    QString getLanguageName(int &lcid) const;
    QString getResourceString(int id, const QString &defaultText) const;
    // Dates, times, numbers and sizes are written the way the active language writes them.
    QLocale locale() const;

    QStringList languageIDs() const { return m_languageIds; }
    QString languageName(const QString &id) const { return m_languageNames.value(id); }
    // Texts applied while StoreFormStrings is on, by entry key.
    QString formString(const QString &key) const;

    // Replaces the escapes <CR>, <LF>, <CRLF>, <TAB> and <NULL>.
    static QString unescapeText(const QString &text);

private:
    void loadLanguageList();
    void addLanguage(const QString &id, const QString &name, const QString &menu);
    QString mapLanguageId(const QString &lcid) const;
    void reloadResources();
    QString lookupEntry(const QString &key) const;
    QString readIniString(const QString &section, const QString &key, const QString &defaultValue) const;
    void applyLanguageMenus(QWidget *window);
    void applyToControl(const QString &containerName, QObject *control);
    void addFormString(const QString &key, const QString &text);

    QString m_dataSource;
    ProfileFile::Snapshot m_source;  // m_dataSource as read once: every lookup is served from it
    QString m_userSettingsFile;
    QString activeSetting() const;
    QString m_activeLanguageId;
    bool m_saveLanguageSelection = false;
    bool m_storeFormStrings = false;
    QStringList m_languageIds;
    QHash<QString, QString> m_languageNames;
    QHash<QString, QString> m_languageMenus;
    QStringList m_resourceStrings;
    QHash<QString, QString> m_formStrings;
    QList<QPointer<QWidget>> m_windows;  // every window that asked for its texts
};

// A text of the active language, or its English when there is no catalogue.
QString catalogueText(const LanguageCatalogue *catalogue, MessageId id);
// The locale of the active language, or the user's when there is no catalogue.
QLocale catalogueLocale(const LanguageCatalogue *catalogue);
