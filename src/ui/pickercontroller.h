// The picker's list behaviour: Enter, Space or a click on an item chooses it; F5 refills.
#pragma once

#include "ui/listcontroller.h"

class TNEPicker;

class TNEPickerController : public TNEListController {
public:
    TNEPickerController(TNEListView *view, TNEPicker *picker);

    TNEPicker *Picker() const { return picker_; }

    void ViewKeyDown(int &key, Qt::KeyboardModifiers modifiers) override;
    void ViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &pos) override;

private:
    TNEPicker *picker_;
};
