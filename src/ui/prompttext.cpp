#include "ui/prompttext.h"

#include "ui/application.h"
#include "ui/glyphs.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int ClientWidth = 366;
constexpr int ClientHeight = 71;

// Centred on the owner's window, as the dialog asks for (PlaceForm leaves it there).
void centreOnOwner(QDialog *form)
{
    SetFormPosition(form, poOwnerFormCenter);
    if (const QWidget *owner = form->parentWidget()) {
        const QPoint centre = owner->frameGeometry().center();
        form->move(centre.x() - form->width() / 2, centre.y() - form->height() / 2);
    }
}

} // namespace

TNEPromptText::TNEPromptText(QObject *owner) : TNEBaseFrame(owner)
{
    QDialog *form = Form();
    form->setWindowFlag(Qt::WindowStaysOnTopHint);
    form->setFixedSize(ClientWidth, ClientHeight);
    textEdit_ = new QLineEdit(form);
    textEdit_->setGeometry(8, 8, 350, 21);
    okButton_ = CreateGlyphButton(glOK, QStringLiteral("OK"), form);
    okButton_->move(ClientWidth - 204, ClientHeight - 34);
    okButton_->setDefault(true);
    cancelButton_ = CreateGlyphButton(glCancel, QStringLiteral("Cancel"), form);
    cancelButton_->move(ClientWidth - 102, ClientHeight - 34);
    connect(okButton_, &QPushButton::clicked, this, Guarded([this] { OkClick(); }));
    connect(cancelButton_, &QPushButton::clicked, form, &QDialog::reject);
    textEdit_->setFocus();
    centreOnOwner(form);
}

void TNEPromptText::OkClick()
{
    accepted_ = true;
    Form()->accept();
}

bool TNEPromptText::Execute(QString &text)
{
    QDialog *form = Form();
    form->setWindowTitle(prompt_);
    accepted_ = false;
    textEdit_->setText(text);
    textEdit_->setFocus();
    form->exec();
    if (accepted_)
        text = textEdit_->text();
    return accepted_;
}
