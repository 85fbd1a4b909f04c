/*
 * Passes the list's choosing and refilling input on to the picker, which holds the state and
 * decides whether a choice is allowed.
 */
#include "ui/pickercontroller.h"

#include "ui/listview.h"
#include "ui/picker.h"
#include "ui/shortcut.h"

TNEPickerController::TNEPickerController(TNEListView *view, TNEPicker *picker)
    : TNEListController(view), picker_(picker)
{
}

void TNEPickerController::ViewKeyDown(int &key, Qt::KeyboardModifiers modifiers)
{
    // Goes first; the shortcut below is worked out from whatever key it leaves.
    TNEListController::ViewKeyDown(key, modifiers);
    switch (ShortCutFromKey(key, modifiers)) {
    case vkReturn:
    case vkSpace:
        key = 0;
        picker_->ChooseFocused();
        break;
    case vkF5:
        key = 0;
        // With -1 Refill focuses the first row.
        picker_->SetSelected(-1);
        picker_->Refill();
        break;
    default: break;
    }
}

void TNEPickerController::ViewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint &pos)
{
    if (button == Qt::LeftButton && View()->itemAt(pos))
        picker_->ChooseFocused();
}
