// notes_writer DATABASE
// Writes notes 1 to 88 over and over, each note's title, short text and body
// carrying the same generation number, and prints each generation it finishes.
// Used to kill a writer in the middle of its work.
#include "DBEngine.h"
#include "NotesDatabase.h"
#include "TestNotesHost.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quillbox"));
    if (argc < 2)
        return 2;
    TestNotesHost host;
    DBEngine engine;
    NotesDatabase notes(host, engine);
    notes.DatabaseFile = QString::fromLocal8Bit(argv[1]);
    notes.ConnectString = host.PasswordQuery(0);
    NoteView *view = host.LoadNoteWindow();
    for (int generation = 1;; ++generation) {
        for (int number = 1; number <= 88; ++number) {
            const QString g = QString::number(generation);
            view->SetCaption(QStringLiteral("title ") + g);
            NoteTextState shortText = view->TxtInfo(0);
            shortText.Text = QStringLiteral("short ") + g;
            view->SetTxtInfo(0, shortText);
            NoteTextState body = view->TxtInfo(1);
            body.Text = QStringLiteral("body ") + g + QLatin1Char(' ') + QString(20000, QLatin1Char('x'));
            view->SetTxtInfo(1, body);
            if (!notes.WriteFileInfo(number))
                return 1;
        }
        std::printf("%d\n", generation);
        std::fflush(stdout);
    }
}
