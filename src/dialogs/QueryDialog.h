#pragma once

#include "util/MessageId.h"
#include <QDialog>

#include <array>
#include <functional>

class Help;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class LanguageCatalogue;

// One modal dialog for four questions: a text query, a password query, a
// symbol selection and a selection from a list the caller fills. Loaded once,
// hidden between questions. Closing it by other means than its buttons
// (window manager, Escape) counts as Cancel.
class QueryDialog : public QDialog
{
    Q_OBJECT
public:
    enum QueryMode { SearchQuery = 0, PlainQuery = 1, PasswordMode = -1 };

    explicit QueryDialog(QWidget *parent = nullptr);

    // Applies the language and fills the symbol list. catalogue may be null (English).
    void prepare(LanguageCatalogue *catalogue);
    // Where passwordQuery takes the configured password from.
    void setPasswordSource(std::function<QString()> source) { m_passwordSource = std::move(source); }
    // The help F1 shows here.
    void setHelp(Help *help) { m_help = help; }

    bool dialogAborted() const { return m_dialogAborted; }
    void setDialogAborted(bool value) { m_dialogAborted = value; }
    QString selectedText() const { return m_selectedText; }
    void setSelectedText(const QString &value) { m_selectedText = value; }
    int selectedListItem() const { return m_selectedListItem; }
    void setSelectedListItem(int value) { m_selectedListItem = value; }
    void reset();

    QString selectSymbol(bool &cancel);
    QString showSelectionList(const QString &title, const QString &information, bool &cancel);
    void queryDialog(QString &text, int mode, QString &caption, QString &information, bool &cancel);
    // Round 0: the configured password without asking; later rounds ask the user.
    // ";PWD=password;" or empty when cancelled or left empty.
    QString passwordQuery(int retryCount);

    // Controls, by their names.
    QWidget *symbolPage;
    QWidget *queryPage;
    QWidget *listPage;
    QComboBox *symbolBox;
    QLabel *queryLabel;
    QLineEdit *queryEdit;
    QLabel *queryIcon;
    QListWidget *selectionList;
    std::array<QLabel *, 2> listLabels{};
    std::array<QPushButton *, 2> symbolButtons{};
    std::array<QPushButton *, 2> queryButtons{};
    std::array<QPushButton *, 2> listButtons{};

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillSymbolList();
    void showPanel(QWidget *panel);
    void runPanel(QWidget *panel);
    void finishWith(bool aborted);
    void acceptSymbol();
    void acceptQuery();
    void acceptSelection();
    QString text(MessageId id) const;

    LanguageCatalogue *m_catalogue = nullptr;
    std::function<QString()> m_passwordSource;
    Help *m_help = nullptr;
    bool m_dialogAborted = false;
    QString m_selectedText;
    int m_selectedListItem = -1;
};
