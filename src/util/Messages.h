#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Where the program's messages and questions go: a modal box each, or, when
// a responder is set (tests, a program without a screen), the responder,
// which also gives a question's answer. Made once by whoever shows windows and
// handed to the windows that speak to the user.
class Messages
{
public:
    // The styles a responder is told: a critical message, a plain one, a question.
    static constexpr int kCritical = 16;
    static constexpr int kInformation = 64;
    static constexpr int kQuestion = 32;
    using Responder = std::function<int(const QString &text, int style)>;

    Messages() = default;
    explicit Messages(Responder responder) : m_responder(std::move(responder)) {}
    void setResponder(Responder responder) { m_responder = std::move(responder); }

    // items, when given, stand below the text in a list that scrolls, one
    // line each (elided), so that any number of them leaves the box on the
    // screen with its buttons; a responder is told them as lines of the text.
    void show(const QString &text, bool isError, const QStringList &items = {}) const;
    // A question answered by one of its own buttons: the index of the one chosen.
    // Enter takes defaultChoice, Escape (or a box closed unanswered) the last one.
    int ask(const QString &text, const QStringList &choices, int defaultChoice, const QStringList &items = {}) const;

private:
    Responder m_responder;
};
