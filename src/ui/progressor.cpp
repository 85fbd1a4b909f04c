#include "ui/progressor.h"

#include "ui/application.h"
#include "ui/colors.h"
#include "ui/dialogplacement.h"
#include "ui/glyphs.h"
#include "ui/panels.h"
#include "ui/progressbar.h"
#include "ui/progressorthread.h"

#include <QKeyEvent>
#include <QPushButton>
#include <exception>

namespace {

constexpr int ClientWidth = 357;
constexpr int ClientHeight = 71;

} // namespace

TNEProgressor::TNEProgressor(QObject *owner) : TNEBaseFrame(owner)
{
    QDialog *form = Form();
    form->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    form->setFixedSize(ClientWidth, ClientHeight);
    SetFormPosition(form, poOwnerFormCenter);
    // The frame panel draws the rectangle behind the bar: its fill and its outline.
    barPanel_ = new TNEOutlinePanel(form);
    barPanel_->setGeometry(8, 8, 341, 21);
    barPanel_->setColor(uicolors::Panel);
    barPanel_->setLineColor(uicolors::Line);
    progressBar_ = new TNEProgressBar(barPanel_);
    barPanel_->setInnerControl(progressBar_);
    progressBar_->setGeometry(1, 1, 339, 19);
    cancelButton_ = CreateGlyphButton(glCancel, QStringLiteral("Cancel"), form);
    PlaceDialogButtons(form->size(), nullptr, cancelButton_);
    cancelButton_->setEnabled(false);
    connect(cancelButton_, &QPushButton::clicked, this, Guarded([this] { CancelJob(); }));
    // Esc and the window frame would close the window without cancelling the job: Esc is
    // the Cancel button's key, and the window closes only through the job or Cancel.
    form->installEventFilter(this);
    pollTimer_.setInterval(PollMilliseconds);
    connect(&pollTimer_, &QTimer::timeout, this, Guarded([this] { Poll(); }));
}

bool TNEProgressor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Form())
        return TNEBaseFrame::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        if (cancelButton_->isEnabled())
            cancelButton_->click();
        return true;
    }
    if (event->type() == QEvent::Close && running_) {
        event->ignore();
        return true;
    }
    return TNEBaseFrame::eventFilter(watched, event);
}

void TNEProgressor::SetCaption(const QString &text)
{
    std::lock_guard<std::mutex> guard(stateLock_);
    caption_ = text;
}

void TNEProgressor::SetCancelEnabled(bool value)
{
    std::lock_guard<std::mutex> guard(stateLock_);
    cancelEnabled_ = value;
}

void TNEProgressor::SetPosition(int value)
{
    std::lock_guard<std::mutex> guard(stateLock_);
    position_ = value;
}

void TNEProgressor::SetMax(int value)
{
    std::lock_guard<std::mutex> guard(stateLock_);
    max_ = value;
}

int TNEProgressor::Position() const
{
    std::lock_guard<std::mutex> guard(stateLock_);
    return position_;
}

int TNEProgressor::Max() const
{
    std::lock_guard<std::mutex> guard(stateLock_);
    return max_;
}

TNEProgressorThread *TNEProgressor::Thread() const
{
    std::lock_guard<std::mutex> guard(stateLock_);
    return thread_;
}

void TNEProgressor::SetThread(TNEProgressorThread *job)
{
    if (running_)
        return;
    std::lock_guard<std::mutex> guard(stateLock_);
    thread_ = job;
    if (job)
        job->Progressor = this;
}

// Caption and Cancel belong to the window, so the values set from any thread are shown
// here, on the GUI thread.
void TNEProgressor::ApplyState()
{
    int position, max;
    QString caption;
    bool cancelEnabled;
    {
        std::lock_guard<std::mutex> guard(stateLock_);
        position = position_;
        max = max_;
        caption = caption_;
        cancelEnabled = cancelEnabled_;
    }
    Form()->setWindowTitle(caption);
    cancelButton_->setEnabled(cancelEnabled);
    progressBar_->SetMax(max);
    progressBar_->SetPosition(position);
}

void TNEProgressor::Execute()
{
    TNEProgressorThread *job = Thread();
    if (!job)
        return;
    cancelled_ = false;
    running_ = true;
    struct Restore {
        TNEProgressor *p;
        ~Restore()
        {
            p->pollTimer_.stop();
            p->running_ = false;
        }
    } restore{this};
    job->TakeFailure(); // an earlier run's failure is not this run's
    ApplyState();
    job->Start();
    pollTimer_.start();
    ShowModal();
    // A job that failed on its own reaches the caller as its error; a cancelled one is over
    // (whatever it does from here on) and reports through Cancelled.
    if (!cancelled_) {
        if (std::exception_ptr failure = job->TakeFailure())
            std::rethrow_exception(failure);
    }
}

void TNEProgressor::Poll()
{
    if (Form()->isVisible())
        ApplyState();
    TNEProgressorThread *job = Thread();
    if (!job || job->IsIdle())
        Form()->accept();
}

void TNEProgressor::CancelJob()
{
    cancelled_ = true;
    struct Close {
        QDialog *form;
        ~Close() { form->accept(); }
    } close{Form()};
    if (TNEProgressorThread *job = Thread())
        job->Cancel();
}
