// The framed panel that holds the image view (and the edit bars): its frame is dark while the
// view has the focus and the usual line colour otherwise.
#pragma once

#include "ui/panels.h"

#include "view/imageview.h"

#include <QPointer>

class QObject;


class TNEImageOutline : public TNEOutlinePanel {
    Q_OBJECT
public:
    explicit TNEImageOutline(QWidget *parent = nullptr);

    // The plain panel inside the frame that the view and the edit bars go into.
    TNEBasePanel *InnerPanel() const { return innerPanel_; }
    TNEImageView *FramedView() const { return view_; }
    // Follows view's focus from now on; none detaches the previous view.
    void SetView(TNEImageView *view);

private:
    void ViewFocusChange(QObject *sender);

    TNEBasePanel *innerPanel_;
    QPointer<TNEImageView> view_;
};
