// Where a dialog and its buttons go: centred on the window it belongs to, OK and Cancel in the
// bottom-right corner of its client area, and the size of the large dialogs (open, save as,
// browse). The geometry is plain functions of sizes; the calls below them apply it to widgets.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// The top-left corner of a frame of size frame centred on the rectangle owner: the leftover
// space split in two, the odd pixel going right and down.
QPoint CentredOn(const QRect &owner, QSize frame);

// The form's frame size as it will be shown: its own frame once it has one, before that its
// client size with the owner window's decoration (the same window system draws both).
QSize ExpectedFrameSize(const QWidget *form, const QWidget *owner);

// Moves form so that its frame is centred on the frame of the window it belongs to (its parent
// widget's window). A form without owner stays where it is.
void CentreOnOwner(QWidget *form);

// The places of OK and Cancel (94 x 26 each) in a client area of size client: Cancel 8 pixels
// from the right and bottom edges, OK 8 pixels left of Cancel.
struct DialogButtonRects {
    QRect Ok;
    QRect Cancel;
};
DialogButtonRects DialogButtonPlaces(QSize client);

// Puts ok and cancel (either may be null) at their places in the client area of size client.
void PlaceDialogButtons(QSize client, QWidget *ok, QWidget *cancel);

// The size of a large dialog for a default window box of size box: 4/5 of its width and 9/10 of
// its height, each rounded to the nearest integer, halves to even.
QSize LargeDialogSizeFor(QSize box);
// The same for the program's default window box.
QSize LargeDialogSize();
