// The web-site button's address and caption.
#pragma once

#include <QString>
#include <QUrl>

// The address the web-site button opens: the site the build names (ORBEL_SITE_URL) when it
// names one; otherwise the README installed with the program; otherwise the README of the
// source tree the program was built from, so that a build that was never installed opens one
// too.
QUrl SiteAddress();

// The button's caption: "Orbel".
QString SiteName();

// SiteAddress with its inputs given: the build's site (empty for none), the folder of the
// program's executable and the source tree's README. The installed README is looked for at
// ../share/doc/orbel/README.md from the executable's folder (the layout `cmake --install`
// makes); the source tree's README is the answer when neither of the others is.
QUrl SiteAddressFrom(const QString &siteUrl, const QString &programDir, const QString &sourceReadme);
