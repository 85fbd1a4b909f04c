// SiteAddress: the build's site, the installed README or the source tree's README.
#include "app/siteaddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QUrl SiteAddressFrom(const QString &siteUrl, const QString &programDir, const QString &sourceReadme)
{
    if (!siteUrl.isEmpty())
        return QUrl(siteUrl);
    const QString installed =
        QDir::cleanPath(programDir + QStringLiteral("/" ORBEL_DOC_FROM_BIN "/README.md"));
    if (!programDir.isEmpty() && QFileInfo(installed).isFile())
        return QUrl::fromLocalFile(installed);
    return QUrl::fromLocalFile(sourceReadme);
}

QUrl SiteAddress()
{
    return SiteAddressFrom(QStringLiteral(ORBEL_SITE_URL), QCoreApplication::applicationDirPath(),
                           QStringLiteral(ORBEL_SOURCE_README));
}

QString SiteName()
{
    return QStringLiteral("Orbel");
}
