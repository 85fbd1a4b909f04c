// What the viewer remembers between runs: the window's place, size and maximised state, the fit
// mode, the preparing quality with the filter's locus and radius, and the folder saved to last.
// Kept with QSettings in the user's configuration folder ($XDG_CONFIG_HOME/orbel/orbel.conf).
// Every value read is checked; one that is missing, of the wrong kind or out of range takes its
// default, so a damaged file starts the program as a first run does.
#pragma once

#include "files/formats.h"
#include "files/geometry.h"
#include "files/transformer.h"

#include <QList>
#include <QRect>
#include <QString>

#include <memory>

class QSettings;

struct ViewerSettings {
    QRect geometry; // the window as a plain window; empty: the default window box
    bool maximized = false;
    TNESizeMode fitMode = smFitSize; // Fit Size or Fit Width: zoom mode is not remembered
    TNEImageQuality quality = iqFast;
    double lowpassLocus = 1.0;
    int samplingRadius = 3;
    QString saveFolder; // ends in "/"; empty: none yet
};

// The values in settings, checked. screens are the screens' available areas: a window that
// does not show at least a corner of its top on one of them (a screen that is gone) takes the
// default place.
ViewerSettings ReadViewerSettings(QSettings &settings, const QList<QRect> &screens);
void WriteViewerSettings(QSettings &settings, const ViewerSettings &values);

// The user's settings file ($XDG_CONFIG_HOME/orbel/orbel.conf). Writing replaces a file that
// could not be read.
std::unique_ptr<QSettings> OpenViewerSettings();
