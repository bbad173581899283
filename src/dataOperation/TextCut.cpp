/*
 * The choice of where to end is left to head; cut adds the mark beyond the limit.
 */
#include "dataOperation/TextCut.h"

QString TextCut::cut(const QString& text, int limit, QStringView mark)
{
    if (text.size() <= limit)
        return text;
    QString shown = head(text, limit).toString();
    shown.append(mark);
    return shown;
}

QStringView TextCut::head(QStringView text, int limit)
{
    if (limit <= 0)
        return text.first(0);
    if (text.size() <= limit)
        return text;
    qsizetype end = limit;
    // Reading at(end) is in range, since the text is longer than limit here.
    if (text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.first(end);
}
