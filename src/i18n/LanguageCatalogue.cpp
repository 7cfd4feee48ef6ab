/*
 * Reads the list of languages and the active language's texts from an INI-style data source, hands
 * out numbered resource strings, and translates the texts and tool tips of Qt windows and
 * controls. The constructors fix the source, take a snapshot of it, then run loadLanguageList
 * followed by reloadResources. importEntries remembers each window it translates, so
 * setActiveLanguageId can reapply the new language to all of them. Design-time texts are stored on
 * each control before the first overwrite, so a language lacking an entry shows the design text
 * again. The destructor writes the active language's position back to the settings.
 */
#include "i18n/LanguageCatalogue.h"

#include "platform/core/LocaleIds.h"
#include "util/Settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {
// Languages are read from ID1 up to ID15 at most.
constexpr int kMaxLanguages = 15;
// A bound for a file that never ends its list; the shipped one holds far fewer.
constexpr int kMaxResources = 1000;
const QString kEnglish = QStringLiteral("1033");
// Design-time texts, kept on each control the first time the catalogue changes them.
const char *const kDesignText = "designText";
const char *const kDesignToolTip = "designToolTip";

QString entryKey(const QString &containerName, const QObject *control)
{
    // Keys look like "Main|btnOk", or "Main|btnOk|2" for a control whose index property is 2.
    QString key = containerName + QLatin1Char('|') + control->objectName();
    const QVariant index = control->property("index");
    if (index.isValid())
        key += QLatin1Char('|') + QString::number(index.toInt());
    return key;
}

// The property that holds a control's translatable text, or null for controls without one.
const char *textProperty(const QObject *c)
{
    if (qobject_cast<const QLabel *>(c) || qobject_cast<const QAbstractButton *>(c) || qobject_cast<const QLineEdit *>(c)
        || qobject_cast<const QAction *>(c))
        return "text";
    if (qobject_cast<const QGroupBox *>(c))
        return "title";
    if (qobject_cast<const QTextEdit *>(c) || qobject_cast<const QPlainTextEdit *>(c))
        return "plainText";
    return nullptr;
}

QString textOf(QObject *c)
{
    const char *property = textProperty(c);
    return property ? c->property(property).toString() : QString();
}

void setTextOf(QObject *c, const QString &t)
{
    if (const char *property = textProperty(c))
        c->setProperty(property, t);
}

bool hasText(QObject *c)
{
    return textProperty(c) != nullptr;
}

QString toolTipOf(QObject *c)
{
    if (auto *w = qobject_cast<QWidget *>(c))
        return w->toolTip();
    return {};
}

// Sets a text, remembering the design-time one first; an empty entry brings
// the design-time text back, so a language without the entry shows no leftovers.
template <class Get, class Set>
void applyEntry(QObject *c, const char *designProperty, const QString &entry, Get get, Set set)
{
    const QVariant design = c->property(designProperty);
    if (!entry.isEmpty()) {
        // The design text is captured only once, before the first overwrite, so later language
        // switches never record a translated text as the design one.
        if (!design.isValid())
            c->setProperty(designProperty, get());
        set(entry);
    } else if (design.isValid()) {
        set(design.toString());
    }
}

// The window a control or menu item belongs to; menus are popups of their window.
QWidget *owningWindow(QObject *c)
{
    // The search starts at the parent and passes over QMenu, which is itself a window-type widget,
    // so menu items resolve to the window holding the menu.
    for (QObject *o = c->parent(); o; o = o->parent()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && w->isWindow() && !qobject_cast<QMenu *>(w))
            return w;
    }
    return nullptr;
}

bool isSeparator(QObject *c)
{
    auto *a = qobject_cast<QAction *>(c);
    // An action whose text is "-" counts as a separator as well.
    return a && (a->isSeparator() || a->text() == QLatin1String("-"));
}
}

LanguageCatalogue::LanguageCatalogue(const QString &defaultDataSource, const QString &userSettingsFile)
    : m_userSettingsFile(userSettingsFile)
{
    // The system locale's LCID is only a starting point; loadLanguageList may replace it.
    m_activeLanguageId = getDefaultLcid();
    m_dataSource = defaultDataSource;
    if (m_dataSource.isEmpty()) {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        QString folder = program.absolutePath();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        // E.g. a program at C:/apps/tool.exe gives C:/apps/tool.INI.
        m_dataSource = folder + program.completeBaseName() + QStringLiteral(".INI");
    }
    // Every later readIniString call reads this snapshot, not the file.
    m_source = ProfileFile::Snapshot(m_dataSource);
    loadLanguageList();
    reloadResources();
}

LanguageCatalogue::LanguageCatalogue(const ProfileFile::Snapshot &dataSource, const QString &userSettingsFile)
    : m_dataSource(dataSource.path()), m_source(dataSource), m_userSettingsFile(userSettingsFile)
{
    m_activeLanguageId = getDefaultLcid();
    loadLanguageList();
    reloadResources();
}

void LanguageCatalogue::setDataSource(const QString &filename)
{
    m_dataSource = filename;
    // Only the source changes here; the language list and the loaded resource strings are not read
    // again.
    m_source = ProfileFile::Snapshot(filename);
}

LanguageCatalogue::~LanguageCatalogue()
{
    // The active language is persisted on destruction.
    saveActiveLanguage();
}

QString LanguageCatalogue::readIniString(const QString &section, const QString &key, const QString &defaultValue) const
{
    // Always the file, whatever the settings switch says; as it was read, not read again for each key.
    return m_source.readString(section, key, defaultValue);
}

void LanguageCatalogue::loadLanguageList()
{
    if (m_activeLanguageId.isEmpty())
        m_activeLanguageId = kEnglish;
    const QString stored = activeSetting();
    // Active is compared with the loop counter, so it holds a 1-based position in the list, not an
    // id; with no stored value the first language is active.
    const int active = static_cast<int>(val(stored.isNull() ? QStringLiteral("1") : stored));
    for (int i = 1; i <= kMaxLanguages; ++i) {
        const QString n = QString::number(i);
        const QString id = readIniString(QStringLiteral("Languages"), QStringLiteral("ID") + n, QString()).trimmed();
        // The list stops at the first ID whose val is not positive, and later numbers are never
        // read.
        if (!(val(id) > 0))
            break;
        if (i == active)
            m_activeLanguageId = id;
        QString name = readIniString(QStringLiteral("Languages"), QStringLiteral("Name") + n, QString()).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("Name") + n;
        const QString menu = readIniString(QStringLiteral("Languages"), QStringLiteral("Menu") + n, QString()).trimmed();
        addLanguage(id, name, menu);
    }
    if (!m_languageIds.contains(m_activeLanguageId))
        m_activeLanguageId = mapLanguageId(m_activeLanguageId);
    // English always ends the list unless the file already lists its id, since addLanguage ignores
    // duplicates.
    addLanguage(kEnglish, QStringLiteral("English"), QString());
}

void LanguageCatalogue::addLanguage(const QString &id, const QString &name, const QString &menu)
{
    // The first occurrence of an id wins; its name and menu are kept.
    if (m_languageIds.contains(id))
        return;
    m_languageIds.append(id);
    m_languageNames.insert(id, name);
    m_languageMenus.insert(id, menu);
}

QString LanguageCatalogue::mapLanguageId(const QString &lcid) const
{
    const QString mapped = readIniString(QStringLiteral("LanguageMapping"), QStringLiteral("ID") + lcid, QString()).trimmed();
    return mapped.isEmpty() ? kEnglish : mapped;
}

QString LanguageCatalogue::lookupEntry(const QString &key) const
{
    return readIniString(QStringLiteral("Language_") + m_activeLanguageId, key, QString());
}

void LanguageCatalogue::reloadResources()
{
    // One pass over the language's section, not a look-up for each of its ~190 texts.
    m_resourceStrings = m_source.readNumbered(QStringLiteral("Language_") + m_activeLanguageId, QStringLiteral("Resource"),
                                               kMaxResources);
}

QString LanguageCatalogue::getResourceString(int id, const QString &defaultText) const
{
    // Resource ids count from 1; 0, negatives, numbers past the list and empty entries all give
    // the default text.
    QString s = id >= 1 && id <= m_resourceStrings.size() ? m_resourceStrings.at(id - 1) : QString();
    if (s.isEmpty())
        s = defaultText;
    return unescapeText(s);
}

QLocale LanguageCatalogue::locale() const
{
    return LocaleIds::localeFor(m_activeLanguageId.toInt());
}

QString LanguageCatalogue::unescapeText(const QString &text)
{
    if (text.isEmpty() || !text.contains(QLatin1Char('<')))
        return text;
    QString s = text;
    s.replace(QLatin1String("<CR>"), QStringLiteral("\r"));
    s.replace(QLatin1String("<LF>"), QStringLiteral("\n"));
    // <CR> cannot match inside <CRLF>, because there the R is followed by L, so the order of these
    // replacements is harmless.
    s.replace(QLatin1String("<CRLF>"), QStringLiteral("\r\n"));
    s.replace(QLatin1String("<TAB>"), QStringLiteral("\t"));
    s.replace(QLatin1String("<NULL>"), QString(QChar(0)));
    return s;
}

void LanguageCatalogue::setActiveLanguageId(const QString &id)
{
    if (!m_languageIds.contains(id))
        return;
    // The first assignment from an empty id counts as no change, so nothing is refreshed then.
    const bool changed = !m_activeLanguageId.isEmpty() && m_activeLanguageId != id;
    m_activeLanguageId = id;
    if (changed) {
        if (m_storeFormStrings)
            m_formStrings.clear();
        refreshForms();
        reloadResources();
    }
}

void LanguageCatalogue::refreshForms()
{
    if (val(m_activeLanguageId) == 0)
        return;
    // A copy is iterated, and pointers to destroyed windows read as null and are skipped.
    const QList<QPointer<QWidget>> windows = m_windows;
    for (const QPointer<QWidget> &w : windows)
        if (w)
            importEntries(w);
}

void LanguageCatalogue::addFormString(const QString &key, const QString &text)
{
    if (m_storeFormStrings && !text.isEmpty())
        m_formStrings.insert(key, text);
}

QString LanguageCatalogue::formString(const QString &key) const
{
    return m_storeFormStrings ? m_formStrings.value(key) : QString();
}

void LanguageCatalogue::importEntries(QWidget *window)
{
    if (!window)
        return;
    if (!m_windows.contains(window))
        m_windows.append(window);
    const QString name = window->objectName();
    applyEntry(window, kDesignText, lookupEntry(name), [window] { return window->windowTitle(); },
               [window](const QString &t) { window->setWindowTitle(t); });
    addFormString(name, window->windowTitle());
    applyLanguageMenus(window);
    // findChildren searches recursively, so controls of owned dialogs are found too and filtered
    // out below.
    const QList<QObject *> controls = window->findChildren<QObject *>();
    for (QObject *c : controls) {
        // Windows owned by this one (dialogs) bring their own names.
        if (owningWindow(c) != window)
            continue;
        applyToControl(name, c);
    }
}

void LanguageCatalogue::importEntries(const QString &containerName, const QList<QObject *> &controls)
{
    for (QObject *c : controls)
        applyToControl(containerName, c);
}

void LanguageCatalogue::applyToControl(const QString &containerName, QObject *c)
{
    // Without a name no key can be built, and names starting with qt_ belong to Qt's internal
    // objects.
    if (c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_")))
        return;
    // Objects with neither a text property nor a widget tool tip are skipped.
    if (!hasText(c) && !qobject_cast<QWidget *>(c))
        return;
    const QString key = entryKey(containerName, c);
    if (hasText(c)) {
        if (isSeparator(c))
            return;
        applyEntry(c, kDesignText, lookupEntry(key), [c] { return textOf(c); },
                   [c](const QString &t) { setTextOf(c, t); });
        addFormString(key, textOf(c));
        if (qobject_cast<QAction *>(c))
            return;  // menu items have no tool tip
    }
    if (auto *w = qobject_cast<QWidget *>(c)) {
        // Tool tips use their own key, e.g. "Main|btnOk|ToolTip".
        const QString tipKey = key + QStringLiteral("|ToolTip");
        applyEntry(c, kDesignToolTip, lookupEntry(tipKey), [w] { return w->toolTip(); },
                   [w](const QString &t) { w->setToolTip(t); });
        addFormString(tipKey, toolTipOf(c));
    }
}

void LanguageCatalogue::applyLanguageMenus(QWidget *window)
{
    for (const QString &id : std::as_const(m_languageIds)) {
        const QString menu = m_languageMenus.value(id);
        if (menu.isEmpty())
            continue;
        // A Menu entry has the form window|action or window|action|index, e.g. "Main|mnuLang|3".
        const QStringList parts = menu.split(QLatin1Char('|'));
        if (parts.size() < 2 || parts[0].isEmpty() || parts[0].compare(window->objectName(), Qt::CaseInsensitive) != 0
            || parts[1].isEmpty())
            continue;
        // With two parts the index is -1, which matches only an action that has no index property.
        const int index = parts.size() == 3 ? static_cast<int>(val(parts[2])) : -1;
        QAction *item = nullptr;
        QAction *sibling = nullptr;
        const QList<QAction *> actions = window->findChildren<QAction *>(parts[1]);
        for (QAction *a : actions) {
            const QVariant i = a->property("index");
            if (index < 0 ? !i.isValid() : (i.isValid() && i.toInt() == index))
                item = a;
            if (i.isValid())
                sibling = a;
        }
        if (!item && index >= 0 && sibling) {
            // A new element of the menu array, placed after its siblings.
            item = new QAction(sibling->text(), sibling->parent());
            item->setObjectName(parts[1]);
            item->setProperty("index", index);
            const QList<QObject *> holders = sibling->associatedObjects();
            for (QObject *holder : holders)
                if (auto *holderMenu = qobject_cast<QMenu *>(holder))
                    holderMenu->addAction(item);
        }
        if (!item)
            continue;
        // The tag carries the language id, and the check mark shows which language is active.
        item->setProperty("tag", id);
        item->setVisible(true);
        item->setCheckable(true);
        item->setChecked(id == m_activeLanguageId);
    }
}

void LanguageCatalogue::saveActiveLanguage()
{
    if (!m_saveLanguageSelection)
        return;
    // The 1-based position matches what loadLanguageList reads back from Active; an unlisted id
    // gives 0.
    const int q = static_cast<int>(m_languageIds.indexOf(m_activeLanguageId)) + 1;
    // Nothing is written when the stored position already matches.
    if (static_cast<int>(val(activeSetting())) == q)
        return;
    const QString value = QString::number(q);
    // The data source is tried first; the user settings file is written only when that write
    // fails.
    if (!writeProfileString(QStringLiteral("Languages"), QStringLiteral("Active"), value, m_dataSource, false)
        && !m_userSettingsFile.isEmpty())
        writeProfileString(QStringLiteral("Languages"), QStringLiteral("Active"), value, m_userSettingsFile, false);
}

QString LanguageCatalogue::activeSetting() const
{
    const QString key = QStringLiteral("Active");
    if (!m_userSettingsFile.isEmpty()) {
        const QString user = readProfileString(QStringLiteral("Languages"), key, QString(), m_userSettingsFile, false);
        // A value present in the user file, even an empty one, takes precedence over the data
        // source.
        if (!user.isNull())
            return user;
    }
    return readIniString(QStringLiteral("Languages"), key, QString());
}

QString LanguageCatalogue::getDefaultLcid() const
{
    return QString::number(LocaleIds::lcidFor(QLocale()));
}

QString LanguageCatalogue::getLanguageName(int &lcid) const
{
    // lcid is in-out: a 0 is replaced by the system default and handed back to the caller.
    if (lcid == 0)
        lcid = getDefaultLcid().toInt();
    return LocaleIds::englishLanguageName(lcid);
}

QString catalogueText(const LanguageCatalogue *catalogue, MessageId id)
{
    // Without a catalogue the English text is used directly.
    return catalogue ? catalogue->getResourceString(resourceNumber(id), englishText(id)) : englishText(id);
}

QLocale catalogueLocale(const LanguageCatalogue *catalogue)
{
    return catalogue ? catalogue->locale() : QLocale();
}
