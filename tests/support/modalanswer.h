// Answers the next message box of a widget test: watches for the active modal QMessageBox,
// records what it showed and clicks one of its buttons.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

class ModalAnswer : public QObject {
    Q_OBJECT
public:
    // Starts watching at once; clicks button on the first message box that becomes modal.
    explicit ModalAnswer(QMessageBox::StandardButton button);

    bool seen() const { return seen_; }
    QString title() const { return title_; }
    QString text() const { return text_; }
    QMessageBox::Icon icon() const { return icon_; }
    QMessageBox::StandardButtons buttons() const { return buttons_; }
    QMessageBox::StandardButton defaultButton() const { return defaultButton_; }

private:
    void poll();

    QMessageBox::StandardButton button_;
    QTimer timer_;
    bool seen_ = false;
    QString title_;
    QString text_;
    QMessageBox::Icon icon_ = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons_;
    QMessageBox::StandardButton defaultButton_ = QMessageBox::NoButton;
};

// The active modal widget of the given type, or null.
template <typename T>
T *activeModal()
{
    return qobject_cast<T *>(QApplication::activeModalWidget());
}
