// TNEProgressor: a small modal window that runs a background job while showing its progress
// and lets the user cancel it. It never waits for the job: it closes when the job is idle, or
// at once when the user cancels (the job sees the cancel at its next progress report).
#pragma once

#include "ui/baseframe.h"

#include <QString>
#include <QTimer>
#include <mutex>

class QPushButton;
class TNEOutlinePanel;
class TNEProgressBar;
class TNEProgressorThread;

class TNEProgressor : public TNEBaseFrame {
    Q_OBJECT
public:
    // How often the window looks at the job while it runs (about one frame).
    static constexpr int PollMilliseconds = 16;

    explicit TNEProgressor(QObject *owner = nullptr);

    // Any thread: each works under the state lock; the window shows the values at its next
    // look at the job.
    void SetCaption(const QString &text);
    void SetCancelEnabled(bool value);
    void SetPosition(int value);
    void SetMax(int value);
    int Position() const;
    int Max() const;
    TNEProgressorThread *Thread() const;

    // Ignored while running; otherwise the job to run, which reports to this window.
    void SetThread(TNEProgressorThread *job);
    // Starts the job and shows the window modally until the job is idle or cancelled.
    // Nothing without a job. When the job ended by an exception (and was not cancelled),
    // raises that exception again here, after the window has closed.
    void Execute();

    // The user cancelled the last run.
    bool Cancelled() const { return cancelled_; }
    bool Running() const { return running_; }

    QPushButton *CancelButton() const { return cancelButton_; }
    TNEProgressBar *ProgressBar() const { return progressBar_; }

    // The Cancel button: cancels the job and closes the window at once.
    void CancelJob();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The look at the job while the window runs.
    void Poll();
    void ApplyState();

    QPushButton *cancelButton_;
    bool cancelled_ = false;
    bool running_ = false;
    TNEProgressBar *progressBar_;
    TNEOutlinePanel *barPanel_;
    QTimer pollTimer_;

    mutable std::mutex stateLock_;
    int position_ = 0;
    int max_ = 100;
    QString caption_;
    bool cancelEnabled_ = false;
    TNEProgressorThread *thread_ = nullptr;
};
