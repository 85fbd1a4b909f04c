// A numeric edit shows its number for display while it has no focus and lets changes pass
// unchecked then. Text dropped on it must meet the same check as typed text: for the drop the
// edit switches to editing its plain number, and switches back afterwards unless the drop
// brought it the focus.
#pragma once

#include <QWidget>

#include <functional>
#include <utility>

class EditingScope {
public:
    // editing is the edit's editing flag; updateText shows the text for the flag's state.
    EditingScope(QWidget *edit, bool &editing, std::function<void()> updateText)
        : edit_(edit), editing_(editing), updateText_(std::move(updateText)), switched_(!editing)
    {
        if (switched_) {
            editing_ = true;
            updateText_();
        }
    }
    ~EditingScope()
    {
        if (switched_ && !edit_->hasFocus()) {
            editing_ = false;
            updateText_();
        }
    }
    EditingScope(const EditingScope &) = delete;
    EditingScope &operator=(const EditingScope &) = delete;

private:
    QWidget *edit_;
    bool &editing_;
    std::function<void()> updateText_;
    bool switched_;
};
