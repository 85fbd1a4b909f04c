// TNEPromptText: a modal dialog that asks for one line of text (a new folder's name).
#pragma once

#include "ui/baseframe.h"

#include <QString>

class QLineEdit;
class QPushButton;

class TNEPromptText : public TNEBaseFrame {
    Q_OBJECT
public:
    explicit TNEPromptText(QObject *owner = nullptr);

    // The window caption; set before Execute.
    QString Prompt() const { return prompt_; }
    void SetPrompt(const QString &prompt) { prompt_ = prompt; }

    // Shows text in the edit and runs the dialog; on OK text becomes the edit's text.
    // Returns whether OK was chosen.
    bool Execute(QString &text);

    bool Accepted() const { return accepted_; }
    QLineEdit *TextEdit() const { return textEdit_; }
    QPushButton *OkButton() const { return okButton_; }
    QPushButton *CancelButton() const { return cancelButton_; }

private:
    void OkClick();

    QPushButton *cancelButton_;
    QLineEdit *textEdit_;
    bool accepted_ = false;
    QPushButton *okButton_;
    QString prompt_;
};
