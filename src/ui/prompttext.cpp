/*
 * Builds a fixed-size dialog once, in the constructor, and lets Execute run it modally as often as
 * needed. The accepted_ flag, set by the OK button alone, decides whether the caller's text is
 * replaced.
 */
#include "ui/prompttext.h"

#include "ui/application.h"
#include "ui/dialogplacement.h"
#include "ui/glyphs.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int ClientWidth = 366;
constexpr int ClientHeight = 71;

} // namespace

TNEPromptText::TNEPromptText(QObject *owner) : TNEBaseFrame(owner)
{
    QDialog *form = Form();
    form->setWindowFlag(Qt::WindowStaysOnTopHint);
    form->setFixedSize(ClientWidth, ClientHeight);
    textEdit_ = new QLineEdit(form);
    textEdit_->setGeometry(8, 8, 350, 21);
    okButton_ = CreateGlyphButton(glOK, QStringLiteral("OK"), form);
    okButton_->setDefault(true);
    cancelButton_ = CreateGlyphButton(glCancel, QStringLiteral("Cancel"), form);
    PlaceDialogButtons(form->size(), okButton_, cancelButton_);
    connect(okButton_, &QPushButton::clicked, this, Guarded([this] { OkClick(); }));
    // Cancel closes the form without touching accepted_, so Execute leaves the caller's text as it
    // was.
    connect(cancelButton_, &QPushButton::clicked, form, &QDialog::reject);
    textEdit_->setFocus();
    SetFormPosition(form, poOwnerFormCenter);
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
    // Cleared for each run, since the object is reused: otherwise a Cancel after an earlier OK
    // would count as OK.
    accepted_ = false;
    textEdit_->setText(text);
    textEdit_->setFocus();
    ShowModal();
    if (accepted_)
        text = textEdit_->text();
    return accepted_;
}
