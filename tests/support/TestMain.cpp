#include "tests/support/TestEnvironment.h"
#include "tests/support/WhenModal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

namespace {

// A password prompt that no answer waits for would wait for ever: it fails
// the test it came in at once and is cancelled.
class UnansweredPasswordPrompts : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || modalAnswersWaiting() > 0)
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog)
            return false;
        for (const QLineEdit *line : dialog->findChildren<QLineEdit *>()) {
            if (line->echoMode() != QLineEdit::Password)
                continue;
            ADD_FAILURE() << "a password prompt came that nothing answers: "
                          << dialog->windowTitle().toStdString();
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            break;
        }
        return false;
    }
};

}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Never touch the real user's folders: data, configuration and home go to a throw-away folder,
    // a fresh one for every test.
    TestEnvironment::redirectUserFolders();
    TestEnvironment::isolateEachTest();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    UnansweredPasswordPrompts prompts;
    app.installEventFilter(&prompts);
    const int result = RUN_ALL_TESTS();
    TestEnvironment::cleanUp();
    return result;
}
