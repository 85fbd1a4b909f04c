// The maker's web site: what the tool strip's site button opens.
#pragma once

#include <QString>
#include <QUrl>

QUrl SiteAddress();
QString SiteName();
