#pragma once

#include "base/ElementList.h"
#include "components/play/PlayElement.h"

#include <QString>

// The answer bar of a question (kind "answerPlaceBg", ui/play/AnswerPlaceBgElement.qml), pinned to
// the bottom, left and right edges of the content area. It holds the row `answerPlaceHGroup`, into
// which the kind of question puts its controls (option images or a text area), the mark image
// (50 × 45, 55 design pixels from the right edge) and the submit image (50 × 45, 6 from the right
// edge), both centred vertically. Taps on the two images are reported with `markTapped` and
// `submitTapped`; the question decides what they do.
//
// The row does not own what it holds: option images belong to the bar and go with it, and a text
// area that must outlive the bar belongs to its question.
class AnswerPlaceBg : public PlayElement
{
    Q_OBJECT
    Q_PROPERTY(ElementList* answerPlaceHGroup READ answerPlaceHGroup CONSTANT)
    Q_PROPERTY(QString markSource READ markSource WRITE setMarkSource NOTIFY markSourceChanged)
    Q_PROPERTY(QString markAccessibleName READ markAccessibleName NOTIFY markSourceChanged)
    Q_PROPERTY(QString submitSource READ submitSource CONSTANT)
    Q_PROPERTY(bool rowFullWidth READ rowFullWidth WRITE setRowFullWidth NOTIFY rowFullWidthChanged)
    Q_PROPERTY(qreal imageWidth READ imageWidth CONSTANT)
    Q_PROPERTY(qreal imageHeight READ imageHeight CONSTANT)
    Q_PROPERTY(qreal markRight READ markRight CONSTANT)
    Q_PROPERTY(qreal submitRight READ submitRight CONSTANT)
public:
    static inline const QString MarkImg = QStringLiteral("assets/mark.png");
    static inline const QString MarkedImg = QStringLiteral("assets/marked.png");
    static inline const QString SubmitImg = QStringLiteral("assets/submit.png");
    static constexpr qreal ImageWidth = 50;
    static constexpr qreal ImageHeight = 45;
    static constexpr qreal MarkRight = 55;
    static constexpr qreal SubmitRight = 6;

    explicit AnswerPlaceBg(QObject* parent = nullptr);

    ElementList* answerPlaceHGroup() const { return m_row; }

    const QString& markSource() const { return m_markSource; }
    void setMarkSource(const QString& source);
    // What a tap on the mark image does, as a screen reader says it.
    QString markAccessibleName() const;
    QString submitSource() const { return SubmitImg; }
    // The row spans the whole width left of the two images (a text area) rather than its content.
    bool rowFullWidth() const { return m_rowFullWidth; }
    void setRowFullWidth(bool on);

    qreal imageWidth() const { return ImageWidth; }
    qreal imageHeight() const { return ImageHeight; }
    qreal markRight() const { return MarkRight; }
    qreal submitRight() const { return SubmitRight; }

    // From the page.
    Q_INVOKABLE void tapMark() { emit markTapped(); }
    Q_INVOKABLE void tapSubmit() { emit submitTapped(); }

signals:
    void markTapped();
    void submitTapped();
    void markSourceChanged();
    void rowFullWidthChanged();

private:
    ElementList* m_row;
    QString m_markSource = MarkImg;
    bool m_rowFullWidth = false;
};
