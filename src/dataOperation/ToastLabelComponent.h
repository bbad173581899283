#pragma once

#include <QObject>
#include <QString>

// A toast: one label, `compToastStr`, that always shows `toastStr`. A new instance is made for every
// toast and shown once. With a bottom offset it stands that many design pixels above the bottom edge
// of the screen's content (still centred horizontally); without one it is centred on the screen.
class ToastLabelComponent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString toastStr READ toastStr WRITE setToastStr NOTIFY toastStrChanged)
    Q_PROPERTY(QString compToastStr READ toastStr NOTIFY toastStrChanged)
    Q_PROPERTY(int bottomOffset READ bottomOffset WRITE setBottomOffset NOTIFY bottomOffsetChanged)
    Q_PROPERTY(bool hasBottomOffset READ hasBottomOffset NOTIFY bottomOffsetChanged)
public:
    static constexpr int NoOffset = -1;

    explicit ToastLabelComponent(QObject* parent = nullptr) : QObject(parent) {}
    explicit ToastLabelComponent(const QString& text, QObject* parent = nullptr)
        : QObject(parent), m_text(text)
    {
    }

    QString kind() const { return QStringLiteral("toast"); }
    const QString& toastStr() const { return m_text; }
    void setToastStr(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        emit toastStrChanged();
    }
    int bottomOffset() const { return m_bottomOffset; }
    bool hasBottomOffset() const { return m_bottomOffset != NoOffset; }
    void setBottomOffset(int offset)
    {
        if (offset == m_bottomOffset)
            return;
        m_bottomOffset = offset;
        emit bottomOffsetChanged();
    }

signals:
    void toastStrChanged();
    void bottomOffsetChanged();

private:
    QString m_text;
    int m_bottomOffset = NoOffset;
};
