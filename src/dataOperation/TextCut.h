#pragma once

#include <QString>

// The cuts of titles and names that the cards and labels show: a text longer than a limit of
// 16-bit code units is shown as its first units followed by a mark ("..." or "..").
//
// A cut never splits a character written as two units (a surrogate pair, such as most emoji):
// when the limit falls between the two, the cut is made one unit earlier.
class TextCut
{
public:
    // `text` when it has at most `limit` units, else its first units followed by `mark`. A null
    // text stays null.
    static QString cut(const QString& text, int limit, QStringView mark);
    // The first `limit` units of `text`, or one fewer when the last of them begins a pair.
    static QStringView head(QStringView text, int limit);
};
