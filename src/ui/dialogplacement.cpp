#include "ui/dialogplacement.h"

#include "ui/windowbox.h"

#include <QWidget>
#include <cmath>

namespace {

constexpr int ButtonWidth = 94;
constexpr int ButtonHeight = 26;
constexpr int Margin = 8;

// floor(a / 2) also for a negative a (a form larger than its owner is centred the same way).
int halfDown(int a)
{
    return a >= 0 ? a / 2 : -((-a + 1) / 2);
}

// A multiple of n/d rounded to the nearest integer, halves to even; n/d is exact here for the
// halves that matter (9/10 of 605 is 544.5), which 0.9 * 605 is not quite.
int roundedPart(int length, int n, int d)
{
    return int(std::nearbyint(double(length) * n / d));
}

} // namespace

QPoint CentredOn(const QRect &owner, QSize frame)
{
    return QPoint(owner.x() + halfDown(owner.width() - frame.width()),
                  owner.y() + halfDown(owner.height() - frame.height()));
}

QSize ExpectedFrameSize(const QWidget *form, const QWidget *owner)
{
    if (form->isVisible() || !owner)
        return form->frameGeometry().size();
    return form->size() + (owner->frameGeometry().size() - owner->size());
}

void CentreOnOwner(QWidget *form)
{
    const QWidget *owner = form && form->parentWidget() ? form->parentWidget()->window() : nullptr;
    if (!owner)
        return;
    form->move(CentredOn(owner->frameGeometry(), ExpectedFrameSize(form, owner)));
}

DialogButtonRects DialogButtonPlaces(QSize client)
{
    const int top = client.height() - Margin - ButtonHeight;
    const int cancelLeft = client.width() - Margin - ButtonWidth;
    return {QRect(cancelLeft - Margin - ButtonWidth, top, ButtonWidth, ButtonHeight),
            QRect(cancelLeft, top, ButtonWidth, ButtonHeight)};
}

void PlaceDialogButtons(QSize client, QWidget *ok, QWidget *cancel)
{
    const DialogButtonRects places = DialogButtonPlaces(client);
    if (ok)
        ok->setGeometry(places.Ok);
    if (cancel)
        cancel->setGeometry(places.Cancel);
}

QSize LargeDialogSizeFor(QSize box)
{
    return QSize(roundedPart(box.width(), 4, 5), roundedPart(box.height(), 9, 10));
}

QSize LargeDialogSize()
{
    return LargeDialogSizeFor(QSize(DefaultBoxWidth, DefaultBoxHeight));
}
