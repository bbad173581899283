#pragma once

#include "Dao/IHttpResult.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

class ObservableList;

// The answer to the two course list operations (all plans, one subject's plans): text encoded with
// the ECMAScript unescape form, wrapped in one extra character at each end, around a JSON object
// {"learnplanlist": [entries], "resource": image path prefix}.
class CourseListAnswer
{
public:
    // The entries as an observable list of ClassItemVO, in the answer's order; an answer without
    // `learnplanlist` gives an empty list. Nothing (nullptr) when the answer does not decode: not
    // JSON once unwrapped, or not an object. Relative dates are taken against the current instant
    // in the device's time zone, or against `now` in `zone`.
    static ObservableList* decode(const QString& answer, QObject* parent = nullptr);
    static ObservableList* decode(const QString& answer, const QDateTime& now, const QTimeZone& zone,
                                  QObject* parent = nullptr);

    // The JSON text inside an answer: unescaped, first and last character dropped.
    static QString unwrap(const QString& answer);
};

// The handler of both course list operations; they differ only by the event they dispatch.
class CourseListHttpResult : public IHttpResult
{
public:
    CourseListHttpResult(View* screen, QString eventName)
        : IHttpResult(screen), m_eventName(std::move(eventName))
    {
    }

    const QString& eventName() const { return m_eventName; }

    // Dispatches the event with the list (owned by the screen) as `data`; nothing for an answer
    // that does not decode, and the screen keeps what it showed.
    void httpResult(const HttpAnswer& answer) override;

private:
    QString m_eventName;
};
