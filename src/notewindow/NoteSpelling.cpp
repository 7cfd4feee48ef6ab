/*
 * Marks misspelt words in a plain text editor, and optionally in one line field, and offers
 * corrections on a right click. Typing, scrolling or a viewport resize restarts a short timer, and
 * its timeout runs checkNow(), which checks only the blocks in view and then the line field
 * through checkLine(). load() takes a dictionary from the table shared between windows or reads it
 * on a worker thread; a queued loaded() call brings the result back, and keepLoaded() moves it
 * into the table and into m_speller. A generation number stops late results from being used. Right
 * clicks go through eventFilter(), showMenu() and entriesFor(), whose actions replace, add or
 * ignore a word and then recheck.
 */
#include "notewindow/NoteSpelling.h"

#include "platform/core/CheckedFile.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Speller.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QThread>

namespace {
// A burst of keystrokes keeps restarting the single-shot timer, so one check runs 150 ms after the
// last change instead of one check per key.
constexpr int kCheckAfterMs = 150;
}

// Parented to the editor, so it is destroyed with it. The viewport's address is stored separately
// because eventFilter compares it by address only.
NoteSpelling::NoteSpelling(QPlainTextEdit *edit) : QObject(edit), m_edit(edit)
{
    m_soon.setSingleShot(true);
    m_soon.setInterval(kCheckAfterMs);
    connect(&m_soon, &QTimer::timeout, this, &NoteSpelling::checkNow);
    // What changes what is in view: typing, scrolling, a new size.
    connect(edit, &QPlainTextEdit::textChanged, this, &NoteSpelling::checkSoon);
    connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, this, &NoteSpelling::checkSoon);
    m_viewport = edit->viewport();
    edit->viewport()->installEventFilter(this);
}

// Waits for any load still running, so the thread that captured this has finished before the
// object goes, and keeps what it read in the shared table.
NoteSpelling::~NoteSpelling()
{
    keepLoaded();
}

// A speller that is present but not valid counts as not ready, so nothing is marked and no check
// is scheduled.
bool NoteSpelling::isReady() const
{
    return m_speller && m_speller->isValid();
}

void NoteSpelling::setDictionary(const QString &name, const QStringList &folders, const Dictionaries &dictionaries)
{
    // A null table keeps the one given before; folders are taken even when the early return below
    // follows.
    if (dictionaries)
        m_dictionaries = dictionaries;
    m_folders = folders;
    if (name == m_name && (m_speller || m_loading))
        return;
    m_name = name;
    // The bump makes loaded() drop the result of any load begun for the previous name; the reset
    // plus checkNow() clears marks made with the old dictionary.
    ++m_generation;
    m_speller.reset();
    checkNow();
    // Spelling off costs nothing: the dictionary is not read until it is switched on.
    if (m_enabled)
        load();
}

void NoteSpelling::load()
{
    // Copied by value so the thread works on this request even if setDictionary() changes the
    // members meanwhile.
    const QString name = m_name;
    const QStringList folders = m_folders;
    const int generation = m_generation;
    // Loaded once already (another note window): no second load.
    if (m_dictionaries && m_dictionaries->contains(name)) {
        m_speller = m_dictionaries->value(name);
        checkNow();
        emit ready();
        return;
    }
    // An empty name loads nothing and leaves checking without a dictionary.
    if (name.isEmpty())
        return;
    // Any earlier thread is finished and its result kept before m_loading and m_loaded are
    // replaced.
    keepLoaded();
    // A dictionary takes a moment to load: beside the window, which stays usable meanwhile.
    m_loaded = std::make_shared<Loaded>();
    // The path travels in the slot so the thread never reads m_wordsFile; the thread writes only
    // to the slot and its own Speller, and the window's thread reads them only after
    // QThread::wait() in keepLoaded().
    m_loaded->wordsFile = m_wordsFile;
    m_loading.reset(QThread::create([this, name, folders, generation, slot = m_loaded] {
        auto speller = std::make_shared<Speller>(name, folders);
        // The user's own words too, here and not on the window's thread; a
        // FIFO, a device or a huge file in their place is not read at all.
        if (!slot->wordsFile.isEmpty()) {
            // At most kMostWordsBytes, 4 << 20 = 4,194,304 bytes; the state, size and errno go
            // into the slot for loaded() to report. Trimming also drops a '\r' left by CRLF line
            // endings, and blank lines are skipped.
            const CheckedFile::Contents words = CheckedFile::read(slot->wordsFile, kMostWordsBytes);
            slot->wordsState = static_cast<int>(words.state);
            slot->wordsSize = words.size;
            slot->wordsError = words.error;
            for (const QByteArray &line : words.bytes.split('\n'))
                if (const QString word = QString::fromUtf8(line).trimmed(); !word.isEmpty())
                    speller->addWord(word);
        }
        slot->speller = std::move(speller);
        // Queued to this object, so loaded() runs on the window's thread with the generation the
        // load began under.
        QMetaObject::invokeMethod(this, [this, generation] { loaded(generation); }, Qt::QueuedConnection);
    }));
    m_loading->start();
}

void NoteSpelling::keepLoaded()
{
    // Whatever the thread loaded is kept for the next note window, even when this one is gone.
    if (m_loading) {
        m_loading->wait();
        m_loading.reset();
    }
    if (!m_loaded || !m_loaded->speller)
        return;
    // Emptying the slot means a second call finds nothing and inserts nothing twice.
    std::shared_ptr<Speller> speller = std::exchange(m_loaded->speller, nullptr);
    // The first dictionary stored under a name stays; this window takes the new one only if it
    // still wants that name.
    if (m_dictionaries && !m_dictionaries->contains(speller->name()))
        m_dictionaries->insert(speller->name(), speller);
    if (speller->name() == m_name)
        m_speller = speller;
}

void NoteSpelling::loaded(int generation)
{
    // Taken before keepLoaded() so the word-list report below still has it.
    const std::shared_ptr<Loaded> done = m_loaded;
    keepLoaded();
    const auto words = done ? static_cast<CheckedFile::State>(done->wordsState) : CheckedFile::State::Missing;
    // Open and Missing pass silently, a missing file meaning no own words yet; any other state is
    // reported, whether or not the dictionary is still wanted.
    if (words != CheckedFile::State::Open && words != CheckedFile::State::Missing)
        emit wordsNotUsed(done->wordsFile, done->wordsState, done->wordsSize, done->wordsError);
    if (generation != m_generation || !m_speller)
        return;  // another dictionary was asked for meanwhile
    checkNow();
    emit ready();
}

void NoteSpelling::setEnabled(bool on)
{
    m_enabled = on;
    // Switching off cancels a pending check; checkNow() then removes the marks already shown.
    if (!on)
        m_soon.stop();
    checkNow();
    // The load that setDictionary() put off while checking was off happens at the first switch on.
    if (on && !m_speller && !m_loading)
        load();
}

void NoteSpelling::checkSoon()
{
    // QTimer::start() restarts a running timer, so each call pushes the check back to 150 ms after
    // it.
    if (m_enabled && isReady())
        m_soon.start();
}

void NoteSpelling::setWordsFile(const QString &path)
{
    // Used at the next load(), which copies it into the slot; addToDictionary() appends to it at
    // once.
    m_wordsFile = path;
}

QList<QPair<int, int>> NoteSpelling::misspeltIn(const QString &text) const
{
    // Needs m_speller set, which every caller checks through isReady(); the pairs are (start,
    // length) within text.
    QList<QPair<int, int>> found;
    const auto joins = [](QChar c) {
        return c == QLatin1Char('@') || c == QLatin1Char('/') || c == QLatin1Char(':') || c == QLatin1Char('.')
               || c == QLatin1Char('-') || c == QLatin1Char('_');
    };
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    // start trails each boundary; only a boundary that ends a word (EndOfItem) gives a span to
    // check, so runs of spaces or punctuation are passed over.
    for (qsizetype end = words.toNextBoundary(); end >= 0; end = words.toNextBoundary()) {
        if (words.boundaryReasons() & QTextBoundaryFinder::EndOfItem) {
            // The word with its neighbouring address characters, so that "x@y.org" is seen whole.
            qsizetype from = start, to = end;
            // Grows the span left and right over letters, digits and @ / : . - _.
            while (from > 0 && (joins(text.at(from - 1)) || text.at(from - 1).isLetterOrNumber()))
                --from;
            while (to < text.size() && (joins(text.at(to)) || text.at(to).isLetterOrNumber()))
                ++to;
            QString whole = text.mid(from, to - from);
            // Trailing dots and hyphens are taken as sentence punctuation, not part of an address.
            while (!whole.isEmpty() && (whole.back() == QLatin1Char('.') || whole.back() == QLatin1Char('-')))
                whole.chop(1);
            const QString word = text.mid(start, end - start);
            // Part of a web or mail address ("www.example.org", "ann@example.org"): left alone.
            const bool inAddress = whole != word
                                   && (whole.contains(QLatin1Char('@')) || whole.contains(QLatin1Char('/'))
                                       || whole.contains(QLatin1Char(':')) || whole.contains(QLatin1Char('.')));
            if (!inAddress && !m_ignored.contains(word) && !m_speller->isCorrect(word))
                found << qMakePair(static_cast<int>(start), static_cast<int>(end - start));
        }
        start = end;
    }
    return found;
}

void NoteSpelling::addLineEdit(QLineEdit *line)
{
    // The guarded pointer tells whether the field still exists; the plain address is what
    // eventFilter compares.
    m_line = line;
    m_lineObject = line;
    connect(line, &QLineEdit::textChanged, this, &NoteSpelling::checkSoon);
    line->installEventFilter(this);
}

void NoteSpelling::checkLine()
{
    // Cleared first, so with checking off, no dictionary or no field, the marks go away.
    const bool wasMarked = !m_lineMisspelt.isEmpty();
    m_lineMisspelt.clear();
    if (!m_line)
        return;
    if (m_enabled && isReady())
        m_lineMisspelt = misspeltIn(m_line->text());
    if (!wasMarked && m_lineMisspelt.isEmpty())
        return;  // nothing was marked and nothing is: the field is not disturbed
    // A one-line field takes formats only as an input method hands them over,
    // placed from the caret.
    QTextCharFormat wavy;
    wavy.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    wavy.setUnderlineColor(Qt::red);
    QList<QInputMethodEvent::Attribute> formats;
    // Each start is made relative to the caret: with the caret at 10, a word at 3 of length 5
    // gives an attribute starting at -7.
    for (const auto &[start, length] : std::as_const(m_lineMisspelt))
        formats << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, start - m_line->cursorPosition(), length,
                                                wavy);
    // An empty preedit string that carries only formats, sent synchronously; with no formats it
    // clears the marks shown before.
    QInputMethodEvent event(QString(), formats);
    QCoreApplication::sendEvent(m_line, &event);
}

void NoteSpelling::checkNow()
{
    // Emptied at once, so entriesAt() and replaceWord() only ever see marks from the latest check.
    m_misspelt.clear();
    if (!m_edit)
        return;
    // Off, or no dictionary yet, with no marks on screen: nothing to look at and nothing to repaint.
    if (!(m_enabled && isReady()) && !m_marksShown)
        return;
    QList<QTextEdit::ExtraSelection> marks;
    if (m_enabled && isReady()) {
        QTextCharFormat wavy;
        wavy.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        wavy.setUnderlineColor(Qt::red);
        // From the first block in view to the last one: nothing else is looked at.
        const QRect view = m_edit->viewport()->rect();
        // The blocks under the viewport's top-left and bottom-right corners bound the loop, which
        // stops at last, or at the document's end if last is never met.
        QTextBlock block = m_edit->cursorForPosition(view.topLeft()).block();
        const QTextBlock last = m_edit->cursorForPosition(view.bottomRight()).block();
        for (; block.isValid(); block = block.next()) {
            for (const auto &[start, length] : misspeltIn(block.text())) {
                QTextEdit::ExtraSelection mark;
                mark.cursor = QTextCursor(block);
                mark.cursor.setPosition(block.position() + start);
                mark.cursor.setPosition(block.position() + start + length, QTextCursor::KeepAnchor);
                mark.format = wavy;
                marks << mark;
                // Stored as document positions: a word at 4 of length 6 in a block starting at 120
                // becomes (124, 6).
                m_misspelt << qMakePair(block.position() + start, length);
            }
            if (block == last)
                break;
        }
    }
    // Replaces all of the editor's extra selections; with checking off this empty list clears the
    // wavy lines.
    m_edit->setExtraSelections(marks);
    // Recorded so that a later check while off can skip the repaint.
    m_marksShown = m_enabled && isReady();
    checkLine();
}

QList<QAction *> NoteSpelling::entriesFor(const QString &word, QMenu *menu,
                                         const std::function<void(const QString &)> &replace)
{
    QList<QAction *> entries;
    // Suggestions come in the speller's order, then Add and Ignore; each action belongs to menu
    // and carries an object name for finding it.
    for (const QString &suggestion : m_speller->suggestions(word)) {
        QAction *a = menu->addAction(suggestion);
        a->setObjectName(QStringLiteral("SpellingSuggestion"));
        // The connection's context is this, so the action does nothing once its NoteSpelling is
        // gone.
        connect(a, &QAction::triggered, this, [replace, suggestion] { replace(suggestion); });
        entries << a;
    }
    QAction *add = menu->addAction(m_addText);
    add->setObjectName(QStringLiteral("SpellingAdd"));
    connect(add, &QAction::triggered, this, [this, word] { addToDictionary(word); });
    QAction *skip = menu->addAction(m_ignoreText);
    skip->setObjectName(QStringLiteral("SpellingIgnore"));
    connect(skip, &QAction::triggered, this, [this, word] { ignore(word); });
    return entries << add << skip;
}

QList<QAction *> NoteSpelling::entriesAt(const QPoint &pos, QMenu *menu)
{
    if (!m_edit || !m_enabled || !isReady())
        return {};
    const int at = m_edit->cursorForPosition(pos).position();
    for (const auto &[start, length] : std::as_const(m_misspelt)) {
        // The end is inclusive, so a click just past the last letter still matches before the
        // geometry test.
        if (at < start || at > start + length)
            continue;
        // The cursor rects at the word's start and end bound it on screen; the cursor is left
        // selecting the word, which gives its text.
        QTextCursor cursor(m_edit->document());
        cursor.setPosition(start + length);
        const QRect last = m_edit->cursorRect(cursor);
        cursor.setPosition(start);
        const QRect first = m_edit->cursorRect(cursor);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        // Only a click on the word itself: not beside it, nor below the end of the text.
        const bool onWord = pos.y() >= first.top() && pos.y() <= last.bottom()
                            && (first.top() != last.top() || (pos.x() >= first.left() && pos.x() <= last.right() + 1));
        // A word wrapped over lines is checked only vertically; on one line x must lie between the
        // start's left edge and one pixel past the end's right edge.
        if (!onWord)
            continue;
        // start = start copies the structured binding, which a lambda could not capture by name
        // before C++20.
        return entriesFor(cursor.selectedText(), menu,
                          [this, start = start](const QString &text) { replaceWord(start, text); });
    }
    return {};
}

QList<QAction *> NoteSpelling::lineEntriesAt(int at, QMenu *menu)
{
    if (!m_line || !m_enabled || !isReady())
        return {};
    // Positions are in the field's text, from cursorPositionAt(); as in entriesAt(), the end
    // counts as on the word.
    for (const auto &[start, length] : std::as_const(m_lineMisspelt)) {
        if (at < start || at > start + length)
            continue;
        return entriesFor(m_line->text().mid(start, length), menu,
                          [this, start = start, length = length](const QString &text) {
                              // One step of the field's own Undo.
                              m_line->setSelection(start, length);
                              m_line->insert(text);
                              // Rechecks the editor and, through checkLine(), the field at once
                              // instead of waiting for the timer.
                              checkNow();
                          });
    }
    return {};
}

void NoteSpelling::replaceWord(int position, const QString &text)
{
    // Only an exact start from the last check matches; with no match the text is untouched and
    // only the recheck runs.
    for (const auto &[start, length] : std::as_const(m_misspelt)) {
        if (start != position)
            continue;
        QTextCursor cursor(m_edit->document());
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        // The edit block makes removal and insertion one Undo step; setting the text cursor leaves
        // the caret after the new text.
        cursor.beginEditBlock();
        cursor.insertText(text);
        cursor.endEditBlock();
        m_edit->setTextCursor(cursor);
        break;
    }
    // m_misspelt was read above, before this call rebuilds it.
    checkNow();
}

void NoteSpelling::addToDictionary(const QString &word)
{
    // The speller is the instance shared through the table, so other windows using the same
    // dictionary accept the word too.
    if (m_speller)
        m_speller->addWord(word);
    // Kept for every note and every start.
    if (!m_wordsFile.isEmpty())
        static_cast<void>(FileSystem::appendToFile(m_wordsFile, word.toUtf8() + '\n'));
    checkNow();
}

void NoteSpelling::ignore(const QString &word)
{
    // Held only in this object and never written out, so it lasts as long as this window.
    m_ignored.insert(word);
    checkNow();
}

void NoteSpelling::showMenu(QMenu *standard, const QPoint &at,
                            const std::function<QList<QAction *>(QMenu *)> &entries)
{
    // Owned here so the standard menu is deleted on either return.
    std::unique_ptr<QMenu> usual(standard);
    QMenu corrections;
    const QList<QAction *> found = entries(&corrections);
    if (found.isEmpty()) {
        usual->exec(at);
        return;
    }
    // The corrections above the usual entries.
    QMenu menu;
    // addActions() does not take ownership; the actions stay with corrections and usual, which
    // both live until exec() returns.
    menu.addActions(found);
    menu.addSeparator();
    menu.addActions(usual->actions());
    menu.exec(at);
}

bool NoteSpelling::eventFilter(QObject *watched, QEvent *event)
{
    // Only these two kinds matter, and neither comes while a widget is being
    // destroyed: the guarded pointers are looked at only then.
    if (event->type() != QEvent::ContextMenu && event->type() != QEvent::Resize)
        return QObject::eventFilter(watched, event);
    // The text position under the click, not the caret, picks the word.
    if (watched == m_lineObject && m_line && event->type() == QEvent::ContextMenu) {
        auto *e = static_cast<QContextMenuEvent *>(event);
        showMenu(m_line->createStandardContextMenu(), e->globalPos(),
                 [&](QMenu *corrections) { return lineEntriesAt(m_line->cursorPositionAt(e->pos()), corrections); });
        // Consumed, so the widget does not open its own menu as well.
        return true;
    }
    if (watched == m_viewport && m_edit) {
        // A resize changes what is in view; the event is not consumed and still reaches the
        // viewport.
        if (event->type() == QEvent::Resize)
            checkSoon();
        if (event->type() == QEvent::ContextMenu) {
            auto *e = static_cast<QContextMenuEvent *>(event);
            showMenu(m_edit->createStandardContextMenu(e->pos()), e->globalPos(),
                     [&](QMenu *corrections) { return entriesAt(e->pos(), corrections); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
