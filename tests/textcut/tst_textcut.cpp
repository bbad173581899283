#include "components/ClassesItemComponent.h"
#include "components/DownloadClassesItemComponent.h"
#include "components/PeriodItemComponent.h"
#include "model/vo/CourseVO.h"
#include "model/vo/PeriodListComponent.h"
#include "model/vo/PeriodVO.h"
#include "views/OwnerCenterView.h"

#include <QtTest>
#include <functional>

namespace {

// U+1F600: one character written as two 16-bit units.
const QString Pair = QString::fromUtf16(u"\U0001F600");

struct Place
{
    const char* name;
    int limit;
    QString mark;
    std::function<QString(const QString&)> cut;
};

const QList<Place>& places()
{
    static const QList<Place> list = {
        {"plan card", ClassesItemComponent::TitleLimit, "...",
         [](const QString& t) { return ClassesItemComponent::cutTitle(t); }},
        {"period card", PeriodItemComponent::TitleLimit, "...",
         [](const QString& t) { return ClassesItemComponent::cutTitle(t, PeriodItemComponent::TitleLimit); }},
        {"offline item", DownloadClassesItemComponent::TitleLength, "...",
         [](const QString& t) { return DownloadClassesItemComponent::shownTitle(t); }},
        {"period list row", PeriodListComponent::TitleLimit, "..",
         [](const QString& t) { return PeriodListComponent::shortTitle(t); }},
        {"user name", OwnerCenterView::UserNameLength, "...",
         [](const QString& t) { return OwnerCenterView::shownUserName(t); }},
    };
    return list;
}

} // namespace

// Every cut of a shown title or name, with the cut falling before, inside and after a pair.
class TestTextCut : public QObject
{
    Q_OBJECT
private slots:
    void cutsNeverSplitAPair_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        for (int p = 0; p < places().size(); ++p) {
            const Place& place = places()[p];
            const int n = place.limit;
            auto row = [&](const char* what, const QString& text, const QString& shown) {
                QTest::addRow("%s: %s", place.name, what) << p << text << shown;
            };
            const QString a(n, u'a');
            row("exactly the limit", a, a);
            row("one past the limit", a + u'b', a + place.mark);
            // The pair takes units n and n+1: the cut after n units would keep only its first half.
            row("pair across the cut", QString(n - 1, u'a') + Pair + u'b', QString(n - 1, u'a') + place.mark);
            row("pair just inside the cut", QString(n - 2, u'a') + Pair + u'b',
                QString(n - 2, u'a') + Pair + place.mark);
            row("pair just after the cut", a + Pair, a + place.mark);
            row("pair ending exactly at the limit", QString(n - 2, u'a') + Pair, QString(n - 2, u'a') + Pair);
            QString pairs;
            while (pairs.size() < n + 4)
                pairs += Pair;
            // An even limit keeps n/2 pairs, an odd one (n-1)/2.
            row("only pairs", pairs, pairs.left(n - n % 2) + place.mark);
            // A lone first half, not followed by a second, is cut like any unit.
            row("lone high surrogate at the cut", QString(n - 1, u'a') + QChar(0xD83D) + QStringLiteral("bc"),
                QString(n - 1, u'a') + QChar(0xD83D) + place.mark);
        }
    }

    void cutsNeverSplitAPair()
    {
        QFETCH(int, place);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(places()[place].cut(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestTextCut)
#include "tst_textcut.moc"
