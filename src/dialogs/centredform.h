// Placing a dialog over the window it belongs to.
#pragma once

class QDialog;

// Marks the form as placed centred on its owner (so PlaceForm leaves it alone) and moves it
// there: its centre on the centre of the owner window's frame. Without an owner window the
// form stays where it is.
void CentreOnOwnerForm(QDialog *form);
