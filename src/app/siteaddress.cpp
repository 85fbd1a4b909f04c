/*
 * Supplies the site's address and display name as fixed values.
 */
#include "app/siteaddress.h"

QUrl SiteAddress()
{
    return QUrl(QStringLiteral("https://example.invalid/orbel"));
}

QString SiteName()
{
    return QStringLiteral("Orbel");
}
