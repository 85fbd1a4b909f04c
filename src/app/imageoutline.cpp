/*
 * Colours the frame by the view's focus: SetView hooks the view's OnFocusChange, and each call of
 * it compares the wanted colour with the present one.
 */
#include "app/imageoutline.h"

#include "ui/colors.h"
#include "view/imageview.h"

TNEImageOutline::TNEImageOutline(QWidget *parent) : TNEOutlinePanel(parent), innerPanel_(new TNEBasePanel)
{
    setInnerControl(innerPanel_);
}

void TNEImageOutline::SetView(TNEImageView *view)
{
    // view_ becomes null by itself when the view is destroyed, so a dead view is not touched here.
    if (!view && view_)
        view_->OnFocusChange = {};
    view_ = view;
    if (view)
        view->OnFocusChange = NotifyEvent(this, &TNEImageOutline::ViewFocusChange);
}

void TNEImageOutline::ViewFocusChange(QObject *)
{
    const QColor color = view_ && view_->hasFocus() ? uicolors::Text : uicolors::Line;
    if (color != lineColor())
        setLineColor(color); // repaints
}
