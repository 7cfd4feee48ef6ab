/*
 * Expands the shared message table into a static array of ID and English pairs. On first use it
 * builds two lookups from that array, each only once: a hash from resource number to English text,
 * and the list of every ID in table order.
 */
#include "util/MessageId.h"

#include <QHash>
#include <QList>

namespace {
struct MessageEntry
{
    MessageId id;
    const char *english;
};

constexpr MessageEntry kMessages[] = {
#define QUILLBOX_MESSAGE_ENTRY(name, number, english) {MessageId::name, english},
    QUILLBOX_MESSAGES(QUILLBOX_MESSAGE_ENTRY)
#undef QUILLBOX_MESSAGE_ENTRY
};
}

QString englishText(MessageId id)
{
    static const QHash<int, QString> kTexts = [] {
        QHash<int, QString> byNumber;
        for (const MessageEntry &m : kMessages)
            byNumber.insert(resourceNumber(m.id), QString::fromUtf8(m.english));
        return byNumber;
    }();
    // An ID with no row in the table gives an empty string.
    return kTexts.value(resourceNumber(id));
}

const QList<MessageId> &allMessages()
{
    static const QList<MessageId> kIds = [] {
        QList<MessageId> all;
        for (const MessageEntry &m : kMessages)
            all.append(m.id);
        return all;
    }();
    return kIds;
}
