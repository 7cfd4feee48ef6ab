#include "util/HelpViewer.h"
#include "util/MessageId.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QUrl>

HelpViewer::HelpViewer()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setOpenExternalLinks(true);
    resize(640, 560);
}

void HelpViewer::keyPressEvent(QKeyEvent *event)
{
    // Esc closes it, as it closes a dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

bool HelpViewer::eventFilter(QObject *watched, QEvent *event)
{
    // The dialog it was asked from goes: the help window stays, on its own.
    if (watched == parentWidget() && event->type() == QEvent::Hide) {
        const QPoint at = pos();
        setParent(nullptr, Qt::Window);
        move(at);
        show();
    }
    return QTextBrowser::eventFilter(watched, event);
}

void HelpViewer::fitScreen()
{
    // Wholly on the free area of its screen, title bar included, at any scale.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    constexpr int kFrame = 40;  // room for the window manager's title bar and border
    const QRect area = screen->availableGeometry();
    const QSize wanted(640, 560);
    resize(wanted.boundedTo(QSize(area.width() - kFrame / 2, area.height() - kFrame)));
    QRect placed(pos(), size() + QSize(kFrame / 4, kFrame));
    if (placed.right() > area.right())
        placed.moveRight(area.right());
    if (placed.bottom() > area.bottom())
        placed.moveBottom(area.bottom());
    placed.moveTopLeft(QPoint(std::max(placed.left(), area.left()), std::max(placed.top(), area.top())));
    move(placed.topLeft());
}

QVariant HelpViewer::loadResource(int type, const QUrl &name)
{
    // Read with the same checks as the page itself: no FIFO, no device, nothing huge.
    if (name.isLocalFile()) {
        CheckedFile::Contents read = CheckedFile::read(name.toLocalFile(), kMostBytes);
        return read.ok() ? QVariant(std::move(read.bytes)) : QVariant();
    }
    return QTextBrowser::loadResource(type, name);
}

void HelpViewer::showFile(const QString &path, const QString &title, bool fresh, const TextLookup &text)
{
    QWidget *modal = QApplication::activeModalWidget();
    QWidget *from = modal ? modal : QApplication::activeWindow();
    HelpViewer *viewer = this;
    // Asked from a dialog: a window of that dialog's, so that it takes clicks
    // while the dialog waits, and stands above it.
    if (modal && modal != viewer && viewer->parentWidget() != modal) {
        if (viewer->parentWidget())
            viewer->parentWidget()->removeEventFilter(viewer);
        const QPoint at = viewer->pos();
        viewer->setParent(modal, Qt::Window);
        viewer->move(at);
        modal->installEventFilter(viewer);
    }
    viewer->setWindowTitle(title.isEmpty() ? QApplication::applicationName() : title);
    const CheckedFile page(path, kMostBytes);
    if (page.isOpen()) {
        viewer->setSource(QUrl::fromLocalFile(path));
    } else {
        const TextLookup say = text ? text : TextLookup(englishText);
        viewer->setPlainText(say(MessageId::HelpPageNotShown)
                                 .arg(path, notReadReason(page.state(), page.size(), page.error(),
                                                          say(MessageId::SizeOverLimit),
                                                          kMostBytes, say)));
    }
    // A new help window opens over the window it was asked from.
    if (fresh && from && from != viewer) {
        QRect placed = viewer->frameGeometry();
        placed.moveCenter(from->frameGeometry().center());
        viewer->move(placed.topLeft());
    }
    viewer->fitScreen();
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}
