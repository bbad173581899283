#pragma once

#include <QObject>
#include <QString>

// The two-caption alert: a fixed panel with a message (`alertContent`) and two captions that act as
// buttons (`alertOK`, `alertCancel`). It has no behaviour of its own: the caller sets the texts,
// connects to the two tap signals, adds the panel to one of its containers (an ElementList, where
// it is drawn centred) and closes it. A closed panel is hidden and stays in its container until the
// container is emptied; it takes no more taps, so a new question needs a new panel.
class AlertComponent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(int designWidth READ designWidth CONSTANT)
    Q_PROPERTY(int designHeight READ designHeight CONSTANT)
    Q_PROPERTY(QString alertContent READ alertContent WRITE setAlertContent NOTIFY alertContentChanged)
    Q_PROPERTY(QString alertOK READ alertOK WRITE setAlertOK NOTIFY alertOKChanged)
    Q_PROPERTY(QString alertCancel READ alertCancel WRITE setAlertCancel NOTIFY alertCancelChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    // Which caption the panel emphasises: the one the student most likely wants. `alertOK` unless
    // the caller says otherwise (the network-failure alert leads with its retry, `alertCancel`).
    Q_PROPERTY(bool cancelEmphasized READ isCancelEmphasized WRITE setCancelEmphasized NOTIFY
                   cancelEmphasizedChanged)
public:
    // Size of the panel in design pixels.
    static constexpr int Width = 300;
    static constexpr int Height = 150;

    explicit AlertComponent(QObject* parent = nullptr);

    QString kind() const { return QStringLiteral("alert"); }
    int designWidth() const { return Width; }
    int designHeight() const { return Height; }

    const QString& alertContent() const { return m_content; }
    void setAlertContent(const QString& text);
    const QString& alertOK() const { return m_ok; }
    void setAlertOK(const QString& caption);
    const QString& alertCancel() const { return m_cancel; }
    void setAlertCancel(const QString& caption);

    bool isCancelEmphasized() const { return m_cancelEmphasized; }
    void setCancelEmphasized(bool emphasized);

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    // Hides the panel; from then on it ignores taps.
    Q_INVOKABLE void close() { setVisible(false); }

    // Taps on the two captions, forwarded by the page.
    Q_INVOKABLE void alertOKHandler();
    Q_INVOKABLE void alertCancelHandler();

    static QString defaultOKCaption();
    static QString defaultCancelCaption();

signals:
    void okTapped();
    void cancelTapped();
    void alertContentChanged();
    void alertOKChanged();
    void alertCancelChanged();
    void visibleChanged();
    void cancelEmphasizedChanged();

private:
    QString m_content;
    QString m_ok;
    QString m_cancel;
    bool m_visible = true;
    bool m_cancelEmphasized = false;
};
