// The library order: a primary key by sort order, then names, dates, sizes and attribute
// letters, each ascending.
#include "model/attributes.h"
#include "model/imagemodel.h"

namespace {

template <typename T>
int sign(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The names lower-cased (locale-aware), then compared code unit by code unit.
int compareNames(const TNEImageObj &a, const TNEImageObj &b)
{
    const int c = QString::compare(a.LowerName(), b.LowerName(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareDates(const TNEImageObj &a, const TNEImageObj &b)
{
    return sign(a.FileDate, b.FileDate);
}

int compareSizes(const TNEImageObj &a, const TNEImageObj &b)
{
    return sign(a.FileSize, b.FileSize);
}

int compareLetters(const TNEImageObj &a, const TNEImageObj &b)
{
    return CompareAttributeLetters(a.Attributes, b.Attributes);
}

int comparePrimary(const TNEImageObj &a, const TNEImageObj &b, TNESortOrder order)
{
    int result = 0;
    // Half the order picks the key, its lowest bit the direction: 3 gives 3 / 2 = 1, dates, and is
    // odd, so ascending; 2 is dates descending.
    switch (order / 2) {
    case 0:
        result = compareNames(a, b);
        break;
    case 1:
        result = compareDates(a, b);
        break;
    case 2:
        result = compareSizes(a, b);
        break;
    case 3:
        result = compareLetters(a, b);
        break;
    default:
        return 0;
    }
    return (order & 1) ? result : -result;
}

} // namespace

int CompareImageObjs(const TNEImageObj &a, const TNEImageObj &b, TNESortOrder order)
{
    int result = comparePrimary(a, b, order);
    // Ties fall through to ascending keys whatever the primary direction: under order 2, a.png and
    // b.png of the same date still come out a.png first. Repeating the primary key here just
    // yields 0 again.
    if (result == 0)
        result = compareNames(a, b);
    if (result == 0)
        result = compareDates(a, b);
    if (result == 0)
        result = compareSizes(a, b);
    if (result == 0)
        result = compareLetters(a, b);
    return result;
}

int TNEImageModel::CompareImages(Object *a, Object *b)
{
    // Reads sortOrder_ at each call, so the container must be re-sorted after it changes, as
    // SetSortOrder does. Both objects must be TNEImageObj, since the casts are unchecked.
    return CompareImageObjs(*static_cast<TNEImageObj *>(a), *static_cast<TNEImageObj *>(b), sortOrder_);
}
