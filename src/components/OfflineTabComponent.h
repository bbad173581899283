#pragma once

#include <QObject>
#include <QString>

// A text tab of the offline screens: a caption, the key it stands for and the named style it is
// shown in ("selected" or "unselected"). The offline screens have one tab only, for all plans.
class OfflineTabComponent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString styleName READ styleName CONSTANT)
public:
    OfflineTabComponent(QString text, QString key, QString styleName, QObject* parent = nullptr)
        : QObject(parent), m_text(std::move(text)), m_key(std::move(key)), m_styleName(std::move(styleName))
    {
    }

    QString kind() const { return QStringLiteral("tab"); }
    const QString& text() const { return m_text; }
    const QString& key() const { return m_key; }
    const QString& styleName() const { return m_styleName; }

signals:
    // A tap on the tab, forwarded by the page; the screen decides what it does.
    void clicked(OfflineTabComponent* tab);

public slots:
    void clickHandler() { emit clicked(this); }

private:
    QString m_text;
    QString m_key;
    QString m_styleName;
};
